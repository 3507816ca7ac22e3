#include "windows/DesWindow.h"

namespace morvane {

namespace {
// How this window differs from the other cipher windows.
const TCipherFormSettings Window{
    "des",                      // cipher
    "Form102",                  // name
    "DES",                      // caption at start
    "DES Algorithm",            // algorithm (closing caption)
    "DES Algorithm- Finished",  // ending caption
    {1, 90, 335, 228},          // place and outer size
    {10, 125, 136, 17},         // Wipe Source File
    155,                        // row of buttons
    true,                       // closing empties the boxes
};
}  // namespace

TForm102::TForm102(TApplication& app) : TCipherForm(app, Window) {}

}  // namespace morvane
