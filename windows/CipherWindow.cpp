/*
 * Builds a cipher window from a settings record and turns an Encrypt or Decrypt press into a file
 * job. The constructor looks up the cipher, makes one component that lives as long as the window,
 * and creates the controls before wiring them. Run then reads the boxes, gathers the settings and
 * passes a job to StartJob, whose pass works on that same component.
 */
#include "windows/CipherWindow.h"

#include "cipher/CryptoErrors.h"
#include "platform/forms/Application.h"
#include "platform/forms/Text.h"
#include "platform/rtl/Paths.h"

namespace morvane {

namespace {
// The right edge of the column of buttons.
constexpr int RightEdge = 319;
}  // namespace

// The settings are kept by reference, so they must outlive the window. The cipher's name must be
// in the list, as the lookup's result is dereferenced at once, and info_ must stay declared before
// cipher_, which is made from it.
TCipherForm::TCipherForm(TApplication& app, const TCipherFormSettings& form)
    : TFileJobForm(app, form.Name), form_(form), info_(*FindCipher(form.Cipher)), cipher_(info_.Make(DefaultRounds)) {
    SetBounds(form.Bounds.Left, form.Bounds.Top, form.Bounds.Width, form.Bounds.Height);
    SetCaption(QString::fromLatin1(form.Caption));
    QWidget* c = Client();
    const int y = form.ButtonsTop;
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
    CheckBox1 = new TCheckBox(c, "CheckBox1", form.CheckBox, "Wipe Source File");
    Button2 = new TButton(c, "Button2", {10, y, 89, 33}, "&Encrypt");
    Button3 = new TButton(c, "Button3", {120, y, 89, 33}, "&Decrypt");
    Button4 = new TButton(c, "Button4", {230, y, 89, 33}, "C&lose");
    // The bar fills what the checkbox leaves of its row: for DES it starts at 10 + 136 + 10 = 156
    // and is 319 - 156 = 163 wide.
    const int barLeft = form.CheckBox.Left + form.CheckBox.Width + 10;
    ProgressBar1 =
        new TProgressBar(c, "ProgressBar1", {barLeft, form.CheckBox.Top, RightEdge - barLeft, form.CheckBox.Height});
    SetTabOrder({Edit2, Edit1, Edit3, Button2, Button3, Button4, Button5, Button1, Button6, CheckBox1});
    WireControls();

    cipher_->SetInputType(SourceFile);
    cipher_->SetInputLength(0);
    cipher_->SetCipherMode(ECBMode);
}

// A run still under way uses the component: it ends before the component goes.
TCipherForm::~TCipherForm() { StopOperation(); }

void TCipherForm::FormClose() {
    SetCaption(QString::fromLatin1(form_.Algorithm));
    if (form_.ClearsOnClose) {
        Edit1->clear();
        Edit2->clear();
        Edit3->clear();
    }
}

std::string TCipherForm::Suspects() const {
    return info_.HasRounds ? "the password or the number of rounds" : "the password";
}

void TCipherForm::Run(bool encrypt) {
    const std::string source = PathBytes(Edit2->text());
    const std::string output = PathBytes(Edit3->text());
    // Checked before the caption changes, so a refusal leaves the window as it was.
    if (SameFile(source, output)) throw EGeneralFuckUp(SameFileMessage);

    const QString algorithm = QString::fromLatin1(form_.Algorithm);
    const QString finished = QString::fromLatin1(form_.Finished);
    SetCaption(algorithm + (encrypt ? "- Encrypting..." : "- Decrypting..."));
    TJobSettings settings;
    try {
        settings.Key = SecretToCp1252(Edit1->text());
        settings.Mode = ECBMode;
        Configure(settings);
    } catch (...) {
        // StartJob has not been reached, so its ending step will not replace the running caption;
        // it has to be done here.
        SetCaption(finished);
        throw;
    }
    auto job = std::make_shared<TFileJob>(info_, encrypt, source, output, settings);
    // A typo in the password would leave an output that only the typo opens.
    if (encrypt) job->PasswordAgain = [this] { return AskPasswordAgain(App(), this); };
    // The pass runs on another thread, so the boxes are read beforehand.
    StartJob(
        job, [this](TFileJob& j) { j.Run(*cipher_); }, finished);
}

}  // namespace morvane
