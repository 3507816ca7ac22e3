/*
 * Lays out the XOR window and turns its boxes into a file job on Crypt1. Run first gives Crypt1
 * the password and the source, watching refusals_ for a box that means no, and only then starts
 * the job with the output and the level. Crypt1 is shared with the running job, so the destructor
 * stops the operation before the members go.
 */
#include "windows/XorWindow.h"

#include "platform/forms/Accessibility.h"
#include "platform/forms/Application.h"
#include "platform/forms/Text.h"

namespace morvane {

TForm101::TForm101(TApplication& app) : TFileJobForm(app, "Form101"), refusals_(Dialogs()), Crypt1(refusals_) {
    SetBounds(337, 157, 339, 337);
    SetCaption("XOR Algorithm");
    QWidget* c = Client();
    Label1 = new TLabel(c, "Label1", {15, 15, 72, 14}, "Password");
    Label2 = new TLabel(c, "Label2", {5, 55, 84, 14}, "Source File");
    Label3 = new TLabel(c, "Label3", {5, 95, 82, 14}, "Output File");
    Label4 = new TLabel(c, "Label4", {35, 260, 161, 26}, "This algorithm was programmed by Ardelm.", 11);
    Label4->SetWordWrap();
    // Created before the radio buttons that lie over it: they are its siblings, and Qt stacks
    // later siblings on top.
    GroupBox1 = new TGroupBox(c, "GroupBox1", {10, 165, 211, 81}, "Encryption Level");
    Edit1 = new TEdit(c, "Edit1", {100, 10, 121, 21});
    Edit1->SetPasswordChar(QLatin1Char('*'));
    RadioButton1 = new TRadioButton(c, "RadioButton1", {25, 205, 51, 17}, "Low");
    RadioButton1->setChecked(true);
    RadioButton2 = new TRadioButton(c, "RadioButton2", {85, 205, 71, 17}, "Medium");
    RadioButton3 = new TRadioButton(c, "RadioButton3", {165, 205, 51, 17}, "High");
    // The buttons are children of the client area, not of GroupBox1, so their grouping has to be
    // stated separately.
    GroupForScreenReaders(GroupBox1, {RadioButton1, RadioButton2, RadioButton3});
    Edit2 = new TEdit(c, "Edit2", {100, 50, 121, 21});
    Edit2->AcceptFiles();
    Button1 = new TButton(c, "Button1", {235, 45, 89, 33}, "Browse...");
    Edit3 = new TEdit(c, "Edit3", {100, 90, 121, 21});
    Edit3->AcceptFiles();
    Button2 = new TButton(c, "Button2", {235, 175, 89, 33}, "&Encrypt");
    Button3 = new TButton(c, "Button3", {235, 215, 89, 33}, "&Decrypt");
    Button4 = new TButton(c, "Button4", {235, 255, 89, 33}, "Cl&ose");
    Button5 = new TButton(c, "Button5", {235, 85, 89, 33}, "Browse...");
    Button6 = new TButton(c, "Button6", {235, 5, 89, 33}, "&Clear");
    CheckBox1 = new TCheckBox(c, "CheckBox1", {10, 130, 141, 17}, "Wipe Source File");
    ProgressBar1 = new TProgressBar(c, "ProgressBar1", {161, 130, 163, 17});
    SetTabOrder({Edit1, RadioButton1, RadioButton2, RadioButton3, Edit2, GroupBox1, Button1, Edit3, Button2, Button3,
                 Button4, Button5, Button6, CheckBox1});
    WireControls();

    Crypt1.SetKeyValidation(true);
    // Matches RadioButton1, checked above; a run takes its level from Level() through the job
    // settings.
    Crypt1.SetSecurityLevel(slLow);
}

// A run still under way uses Crypt1: it ends before Crypt1 goes.
TForm101::~TForm101() { StopOperation(); }

// Starts from slLow, so RadioButton1 need not be read and no checked button also means Low.
TSecurityLevel TForm101::Level() const {
    TSecurityLevel level = slLow;
    if (RadioButton2->isChecked()) level = slMedium;
    if (RadioButton3->isChecked()) level = slHigh;
    return level;
}

void TForm101::Run(bool encrypt) {
    // "Algoritm" is how this window has always spelt its encrypting caption: keep it.
    const QString finished = encrypt ? "XOR- Finished" : "XOR Algorithm- Finished";
    SetCaption(encrypt ? "XOR Algoritm- Encrypting..." : "XOR Algorithm- Decrypting...");
    TJobSettings settings;
    const std::string output = PathBytes(Edit3->text());
    try {
        // A password or source that Crypt1 refuses ends the run after its own
        // box: going on would use what it kept from an earlier run.
        settings.Key = SecretToCp1252(Edit1->text());
        // The count is not reset between runs, so it is compared with this snapshot, not with
        // zero: at 2 before the call, a refused password makes it 3 and the run ends.
        const int refused = refusals_.Count();
        Crypt1.SetPassword(settings.Key);
        if (refusals_.Count() != refused) {
            SetCaption(finished);
            return;
        }
        // Reached only with the count unchanged, so the same snapshot serves for the source, and a
        // refused password does not bring a second box about the file.
        Crypt1.SetInputFile(PathBytes(Edit2->text()));
        if (refusals_.Count() != refused) {
            SetCaption(finished);
            return;
        }
        settings.Level = Level();
    } catch (...) {
        // StartJob, which is handed the finished caption, is not reached from here; without this
        // the title would go on saying that the run is under way.
        SetCaption(finished);
        throw;
    }
    // The output and the level go on Crypt1 through the job.
    StartJob(
        std::make_shared<TFileJob>(*FindCipher("xor"), encrypt, Crypt1.InputFile(), output, settings),
        [this](TFileJob& job) { job.Run(Crypt1); }, finished);
}

}  // namespace morvane
