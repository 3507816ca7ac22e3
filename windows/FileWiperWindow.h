// Unit107: TForm107, the File Wiper window.
//
// Names any file and has the wiper program destroy it.
#pragma once

#include "exec/Launcher.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Form.h"
#include "windows/Wiping.h"

namespace morvane {

class TForm107 final : public TForm {
public:
    explicit TForm107(TApplication& app);

    TLabel* Label1;
    TEdit* Edit1;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TOpenDialog OpenDialog1;
    TExec Exec1;
    TWiperLocation WiperProgram;

    void Button1Click();
    void Button2Click();
    void Button3Click() { Close(); }
    void FormClose() { Edit1->clear(); }
};

}  // namespace morvane
