// Unit101: TForm101, the XOR window.
//
// TCrypt at one of three levels, with the password asked again for
// verification and the source wiped afterwards on request.
#pragma once

#include <string>

#include "exec/Launcher.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Operation.h"
#include "windows/RefusalCounter.h"
#include "windows/Wiping.h"
#include "xor/XorFileCipher.h"

namespace morvane {

class TForm101 final : public TForm {
    // Before Crypt1, which shows its boxes through it.
    TRefusalCounter refusals_;

public:
    explicit TForm101(TApplication& app);

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TGroupBox* GroupBox1;
    TEdit* Edit1;  // password
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TEdit* Edit2;  // source
    TButton* Button1;
    TEdit* Edit3;  // output
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    TButton* Button6;
    TCheckBox* CheckBox1;
    TProgressBar* ProgressBar1;

    TCrypt Crypt1;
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
    void FormClose() { SetCaption("XOR Algorithm"); }

    bool Busy() const override { return operation_.Running(); }
    void StopOperation() override;

private:
    void Run(bool encrypt);
    void SetBusy(bool busy);
    TSecurityLevel Level() const;

    TExecWiper wiper_;
    TOperation operation_;
};

}  // namespace morvane
