// Files named on the command line of morvane, as the desktop hands them
// over (the desktop entry's %F, "Open with", the actions "Encrypt with
// Morvane" and "Wipe with Morvane").
//
// A file whose extension is a cipher's (.xor .des .idea .bf .rc4 .rc5)
// opens that cipher's window with the file as its source and the output
// proposed without the extension. Any other file is taken for encryption:
// the launcher shows, and each cipher window the user opens from it has the
// file as its source and the output proposed with its extension. --encrypt
// takes every file so, --wipe puts the file into the File Wiper window.
// Only the boxes are filled in; the windows keep their layout. A proposed
// output never names an existing file, since the windows replace an output
// without asking: "plan (2).txt" stands in for an existing "plan.txt".
#pragma once

#include <string>
#include <vector>

#include "app/LauncherWindow.h"

namespace morvane {

enum class TFileIntent { Open, Encrypt, Wipe };

struct TFileArguments {
    TFileIntent Intent = TFileIntent::Open;
    std::vector<std::string> Files;
};

// The arguments Qt has left, without the program's name: --encrypt or
// --wipe, and the files; "--" ends the options. Raises Exception for an
// option it does not know.
TFileArguments ParseFileArguments(const std::vector<std::string>& arguments);

// Fills in the boxes and shows the windows for the files. A window takes
// one file; the files that found none are returned, for the caller to name.
std::vector<std::string> OpenFiles(const TWindows& windows, const TFileArguments& arguments);

}  // namespace morvane
