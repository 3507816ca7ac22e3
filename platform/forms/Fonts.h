// The fonts of the windows.
#pragma once

#include <QFont>

namespace morvane {

// "Copperplate Gothic Light" at a character height in pixels; where it is
// not installed fontconfig picks the closest serif face.
QFont CopperplateFont(int pixelHeight);
// The windows' own font, "System", 13 pixels; a sans face where it is missing.
QFont SystemFont();

}  // namespace morvane
