// Unit107: TForm107, the File Wiper window.
//
// Names any file and has the wiper program destroy it. The wipe runs off
// the user-interface thread, one at a time, and a wipe that failed or was
// stopped is reported ("The file was not wiped: ...").
#pragma once

#include "exec/Launcher.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Operation.h"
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

    bool Busy() const override { return operation_.Running(); }
    // The wiper stops between two of its steps and says what is left of the file.
    void StopOperation() override {
        operation_.Cancel();
        operation_.WaitFinished();
    }

private:
    TOperation operation_;
};

}  // namespace morvane
