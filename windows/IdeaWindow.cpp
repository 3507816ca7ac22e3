#include "windows/IdeaWindow.h"

namespace morvane {

namespace {
// How this window differs from the other cipher windows.
const TCipherFormSettings Window{
    "idea",                      // cipher
    "Form103",                   // name
    "IDEA Algorithm",            // caption at start
    "IDEA Algorithm",            // algorithm (closing caption)
    "IDEA Algorithm- Finished",  // ending caption
    {3, 290, 332, 240},          // place and outer size
    {15, 130, 136, 17},          // Wipe Source File
    165,                         // row of buttons
    false,                       // closing empties the boxes
};
}  // namespace

TForm103::TForm103(TApplication& app) : TCipherForm(app, Window) {}

}  // namespace morvane
