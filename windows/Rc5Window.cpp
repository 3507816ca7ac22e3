#include "windows/Rc5Window.h"

namespace morvane {

namespace {
// How this window differs from the other cipher windows.
const TCipherFormSettings Window{
    "rc5",                         // cipher
    "Form106",                     // name
    "RSA RC5 Algorithm",           // caption at start
    "RSA RC5 Algorithm",           // algorithm (closing caption)
    "RSA RC5 Algorithm- Finshed",  // ending caption; "Finshed" is the window's own spelling: keep it
    {1, 94, 333, 272},             // place and outer size
    {10, 175, 141, 17},            // Wipe Source File
    205,                           // row of buttons
    false,                         // closing empties the boxes
};

// The component takes the rounds as one byte.
constexpr int MaxRounds = 255;
}  // namespace

TForm106::TForm106(TApplication& app) : TCipherForm(app, Window) {
    Label4 = new TLabel(Client(), "Label4", {5, 135, 133, 14}, "Number of Rounds");
    SpinEdit1 = new TSpinEdit(Client(), "SpinEdit1", {145, 130, 46, 26}, 1, MaxRounds, 8);
    SetTabOrder({Button6, SpinEdit1, CheckBox1});
    Label4->setBuddy(SpinEdit1);
    RC51().SetRounds(8);
}

void TForm106::Configure(TJobSettings& settings) {
    settings.Rounds = static_cast<std::uint8_t>(SpinEdit1->Value() & 0xFF);
}

}  // namespace morvane
