#include "windows/CipherWindow.h"

#include "cipher/CryptoErrors.h"
#include "platform/forms/Application.h"
#include "platform/forms/Text.h"
#include "platform/rtl/Paths.h"
#include "windows/FileBoxes.h"

namespace morvane {

namespace {
// The right edge of the column of buttons.
constexpr int RightEdge = 319;
}  // namespace

TCipherForm::TCipherForm(TApplication& app, const TCipherWindow& window)
    : TForm(app, window.Name),
      window_(window),
      info_(*FindCipher(window.Cipher)),
      cipher_(info_.Make(DefaultRounds)),
      wiper_(Exec1, WiperProgram) {
    SetBounds(window.Bounds.Left, window.Bounds.Top, window.Bounds.Width, window.Bounds.Height);
    SetCaption(QString::fromLatin1(window.Caption));
    QWidget* c = Client();
    const int y = window.ButtonsTop;
    Label1 = new TLabel(c, "Label1", {15, 15, 72, 14}, "Password");
    Label2 = new TLabel(c, "Label2", {5, 55, 84, 14}, "Source File");
    Label3 = new TLabel(c, "Label3", {5, 95, 82, 14}, "Output File");
    Edit1 = new TEdit(c, "Edit1", {100, 10, 121, 21});
    Edit1->SetPasswordChar(QLatin1Char('*'));
    Edit2 = new TEdit(c, "Edit2", {100, 50, 121, 21});
    Edit2->AcceptFiles();
    Edit3 = new TEdit(c, "Edit3", {100, 90, 121, 21});
    Edit3->AcceptFiles();
    Button6 = new TButton(c, "Button6", {230, 5, 89, 33}, "&Clear");
    Button1 = new TButton(c, "Button1", {230, 45, 89, 33}, "Browse...");
    Button5 = new TButton(c, "Button5", {230, 85, 89, 33}, "Browse...");
    CheckBox1 = new TCheckBox(c, "CheckBox1", window.CheckBox, "Wipe Source File");
    Button2 = new TButton(c, "Button2", {10, y, 89, 33}, "&Encrypt");
    Button3 = new TButton(c, "Button3", {120, y, 89, 33}, "&Decrypt");
    Button4 = new TButton(c, "Button4", {230, y, 89, 33}, "C&lose");
    const int barLeft = window.CheckBox.Left + window.CheckBox.Width + 10;
    ProgressBar1 = new TProgressBar(c, "ProgressBar1",
                                    {barLeft, window.CheckBox.Top, RightEdge - barLeft, window.CheckBox.Height});
    SetTabOrder({Edit2, Edit1, Edit3, Button2, Button3, Button4, Button5, Button1, Button6, CheckBox1});
    NameFileBoxes(Label1, Edit1, Label2, Edit2, Label3, Edit3, Button1, Button5);

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    Button5->OnClick = [this] { Button5Click(); };
    Button6->OnClick = [this] { Button6Click(); };
    OnClose = [this] { FormClose(); };
    operation_.OnProgress = [this](int percent) { ProgressBar1->setValue(percent); };
    Exec1.ProcessMessages = [&app] { app.ProcessMessages(); };

    for (TFileDialog* d : std::initializer_list<TFileDialog*>{&OpenDialog1, &SaveDialog1}) d->Filter = "All Philes|*.*";
    OpenDialog1.Title = "Source Phile";
    SaveDialog1.Title = "Output Phile";
    cipher_->SetInputType(SourceFile);
    cipher_->SetInputLength(0);
    cipher_->SetCipherMode(ECBMode);
}

void TCipherForm::Button1Click() {
    OpenDialog1.Execute(this);
    Edit2->setText(OpenDialog1.FileName);
}

void TCipherForm::Button5Click() {
    SaveDialog1.Execute(this);
    Edit3->setText(SaveDialog1.FileName);
}

void TCipherForm::FormClose() {
    SetCaption(QString::fromLatin1(window_.Algorithm));
    if (window_.ClearsOnClose) {
        Edit1->clear();
        Edit2->clear();
        Edit3->clear();
    }
}

void TCipherForm::StopOperation() {
    operation_.Cancel();
    operation_.WaitFinished();
}

void TCipherForm::SetBusy(bool busy) {
    // Close stays: it asks whether to stop the run, as closing the window does.
    SetInputsEnabled(!busy, {ProgressBar1, Button4});
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(busy);
}

void TCipherForm::Run(bool encrypt) {
    const std::string source = PathBytes(Edit2->text());
    const std::string output = PathBytes(Edit3->text());
    if (SameFile(source, output)) throw EGeneralFuckUp(SameFileMessage);

    const QString algorithm = QString::fromLatin1(window_.Algorithm);
    const QString finished = QString::fromLatin1(window_.Finished);
    SetCaption(algorithm + (encrypt ? "- Encrypting..." : "- Decrypting..."));
    TJobSettings settings;
    try {
        settings.Key = SecretToCp1252(Edit1->text());
        cipher_->SetInputType(SourceFile);
        Configure(*cipher_, settings);
        cipher_->SetInputFilePath(source);
        cipher_->SetOutputFilePath(output);
        cipher_->SetKey(settings.Key);
        cipher_->SetCipherMode(ECBMode);
    } catch (...) {
        SetCaption(finished);
        throw;
    }

    auto job = std::make_shared<TFileJob>(info_, encrypt, source, output, settings);
    job->WipeSource = CheckBox1->isChecked();
    job->Wiper = &wiper_;
    job->OnProgress = [this](std::uint64_t done, std::uint64_t total) { operation_.Report(done, total); };
    job->ConfirmWipeDespiteVerdict = [this](const TVerdict& verdict) {
        return ConfirmWipeDespiteVerdict(App(), verdict,
                                         info_.HasRounds ? "the password or the number of rounds" : "the password");
    };
    // A typo in the password would leave an output that only the typo opens.
    if (encrypt) job->PasswordAgain = [this] { return AskPasswordAgain(App()); };
    SetBusy(true);
    operation_.Start([this, job] { job->Run(*cipher_); },
                     [this, finished](std::exception_ptr error) {
                         SetBusy(false);
                         SetCaption(finished);
                         App().HandleException(ExplainWipeOutcome(error, "The source file was not wiped: "));
                     });
}

}  // namespace morvane
