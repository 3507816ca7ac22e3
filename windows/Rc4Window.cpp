#include "windows/Rc4Window.h"

namespace morvane {

namespace {
// How this window differs from the other cipher windows.
const TCipherFormSettings Window{
    "rc4",                          // cipher
    "Form105",                      // name
    "RSA RC4 Algorithm",            // caption at start
    "RSA RC4 Algorithm",            // algorithm (closing caption)
    "RSA RC4 Algorithm- Finished",  // ending caption
    {339, 294, 333, 238},           // place and outer size
    {30, 130, 141, 17},             // Wipe Source File
    165,                            // row of buttons
    false,                          // closing empties the boxes
};
}  // namespace

TForm105::TForm105(TApplication& app) : TCipherForm(app, Window) {}

}  // namespace morvane
