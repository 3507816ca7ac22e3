// TFileJobForm: the base of the windows that run a file job, the five cipher
// windows (TCipherForm) and the XOR window (TForm101).
//
// It holds the controls they share, numbered as the window descriptions
// number them, and their wiring: the labels' buddies, the Browse, Clear and
// Close handlers, the dialogs, and a run of the job off the user-interface
// thread. Each window makes the controls at its own places, in its own tab
// order, and then calls WireControls.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "exec/Launcher.h"
#include "job/FileJob.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Operation.h"
#include "windows/Wiping.h"

namespace morvane {

class TFileJobForm : public TForm {
public:
    TLabel* Label1 = nullptr;        // "Password"
    TLabel* Label2 = nullptr;        // "Source File"
    TLabel* Label3 = nullptr;        // "Output File"
    TEdit* Edit1 = nullptr;          // password
    TEdit* Edit2 = nullptr;          // source
    TEdit* Edit3 = nullptr;          // output
    TButton* Button1 = nullptr;      // "Browse..." for the source: Button1Click
    TButton* Button2 = nullptr;      // "&Encrypt": Button2Click
    TButton* Button3 = nullptr;      // "&Decrypt": Button3Click
    TButton* Button4 = nullptr;      // Close ("C&lose", in the XOR window "Cl&ose"): Button4Click
    TButton* Button5 = nullptr;      // "Browse..." for the output: Button5Click
    TButton* Button6 = nullptr;      // "&Clear", which empties the password box: Button6Click
    TCheckBox* CheckBox1 = nullptr;  // "Wipe Source File"
    TProgressBar* ProgressBar1 = nullptr;
    TOpenDialog OpenDialog1;
    TSaveDialog SaveDialog1;
    TExec Exec1;
    TWiperLocation WiperProgram;

    void Button1Click();
    void Button2Click() { Run(true); }
    void Button3Click() { Run(false); }
    void Button4Click() { Close(); }
    void Button5Click();
    void Button6Click() { Edit1->clear(); }
    virtual void FormClose() = 0;

    bool Busy() const override { return operation_.Running(); }
    void StopOperation() override;

protected:
    TFileJobForm(TApplication& app, const char* name);

    // Once the controls exist: the buddies and accessible names, the
    // handlers, the progress bar and the announcement of a run's end.
    void WireControls();
    // An Encrypt or Decrypt press.
    virtual void Run(bool encrypt) = 0;
    // Runs `job` through `pass` on a thread of its own, with progress, the
    // wiper and the question before a wipe after a decryption whose output
    // is not plausible; the caption is `finished` at the end, whatever
    // happened, and an error is shown then.
    void StartJob(const std::shared_ptr<TFileJob>& job, std::function<void(TFileJob&)> pass, const QString& finished);
    // What that question says may be wrong when the output looks random.
    virtual std::string Suspects() const { return "the password"; }

private:
    void SetBusy(bool busy);

    TExecWiper wiper_;
    TOperation operation_;
};

}  // namespace morvane
