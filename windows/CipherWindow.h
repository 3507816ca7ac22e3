// TCipherForm: the window shared by the five block and stream ciphers.
//
// A password, a source and an output file, Encrypt and Decrypt, and the
// wiping of the source afterwards. TForm102 to TForm106 (Unit102 to Unit106)
// give what differs.
#pragma once

#include <memory>
#include <string>

#include "cipher/CipherBase.h"
#include "exec/Launcher.h"
#include "job/FileJob.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Operation.h"
#include "windows/Wiping.h"

namespace morvane {

// The settings in which the cipher windows differ.
struct TCipherWindow {
    const char* Cipher;     // its name in the cipher list, "blowfish"
    const char* Name;       // the window's object name, "Form104"
    const char* Caption;    // at start
    const char* Algorithm;  // caption after closing, and what the running captions begin with
    const char* Finished;   // caption when an operation has ended
    TBounds Bounds;         // outer place and size
    TBounds CheckBox;       // "Wipe Source File"
    int ButtonsTop;         // the row of Encrypt, Decrypt and Close
    bool ClearsOnClose;     // closing empties the three boxes
};

class TCipherForm : public TForm {
public:
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TEdit* Edit1;  // password
    TEdit* Edit2;  // source
    TEdit* Edit3;  // output
    TButton* Button6;
    TButton* Button1;
    TButton* Button5;
    TCheckBox* CheckBox1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TProgressBar* ProgressBar1;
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
    void FormClose();

    bool Busy() const override { return operation_.Running(); }
    void StopOperation() override;

protected:
    TCipherForm(TApplication& app, const TCipherWindow& window);

    TCrypto& Cipher() const { return *cipher_; }
    // Settings of this window on its component before a run, in the
    // component and in the job's settings (RC5's rounds).
    virtual void Configure(TCrypto&, TJobSettings&) {}

private:
    void Run(bool encrypt);
    void SetBusy(bool busy);

    const TCipherWindow& window_;
    const TCipherInfo& info_;
    std::unique_ptr<TCrypto> cipher_;
    TExecWiper wiper_;
    TOperation operation_;
};

}  // namespace morvane
