#include "windows/BlowfishWindow.h"

namespace morvane {

namespace {
// How this window differs from the other cipher windows.
const TCipherFormSettings Window{
    "blowfish",                      // cipher
    "Form104",                       // name
    "Blowfish Algorithm",            // caption at start
    "Blowfish Algorithm",            // algorithm (closing caption)
    "Blowfish Algorithm- Finished",  // ending caption
    {338, 90, 333, 236},             // place and outer size
    {30, 130, 136, 17},              // Wipe Source File
    165,                             // row of buttons
    false,                           // closing empties the boxes
};
}  // namespace

TForm104::TForm104(TApplication& app) : TCipherForm(app, Window) {}

}  // namespace morvane
