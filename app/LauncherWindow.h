// Unit100: TForm100, the launcher window.
//
// The launcher window: a black strip of eight buttons and a menu bar that
// show the other windows. It places the wiper program on disk when it is
// shown and removes it when it closes; its closing ends the application.
#pragma once

#include "exec/WiperProgram.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menus.h"

namespace morvane {

class TForm101;
class TForm102;
class TForm103;
class TForm104;
class TForm105;
class TForm106;
class TForm107;

// The application's windows, each created once.
struct TWindows {
    TForm101* Form101 = nullptr;  // XOR
    TForm102* Form102 = nullptr;  // DES
    TForm103* Form103 = nullptr;  // IDEA
    TForm104* Form104 = nullptr;  // Blowfish
    TForm105* Form105 = nullptr;  // RC4
    TForm106* Form106 = nullptr;  // RC5
    TForm107* Form107 = nullptr;  // File Wiper
};

class TForm100 final : public TForm {
public:
    // `windows` is filled once all windows exist, before the first showing.
    TForm100(TApplication& app, const TWindows& windows);

    // The strip, left to right; each shows one window (Button8 closes this one).
    TButton* Button4;  // "&Blowfish": Form104
    TButton* Button2;  // "DES": Form102
    TButton* Button3;  // "&IDEA": Form103
    TButton* Button5;  // "RC&4": Form105
    TButton* Button6;  // "RC&5": Form106
    TButton* Button1;  // "&XOR": Form101
    TButton* Button7;  // "File Wiper": Form107
    TButton* Button8;  // "&Close": ends the application
    TMainMenu* MainMenu1;
    TMenuItem* Exit1;
    TMenuItem* XOR1;
    TMenuItem* IDEA1;
    TMenuItem* Blowfish1;
    TMenuItem* RSARC41;
    TMenuItem* RSARC51;
    TMenuItem* FileWiper1;
    TWiperProgram Wiper;

    void FormShow();
    void FormClose() { Wiper.Remove(); }

private:
    const TWindows& windows_;
};

}  // namespace morvane
