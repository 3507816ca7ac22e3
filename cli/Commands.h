// The commands of morvane-cli over the core components.
#pragma once

#include "cli/Options.h"

namespace morvane::cli {

// Raises the components' own exceptions on failure. With --wipe the source
// is wiped only after the output read back to it.
void RunEncryptDecrypt(const Options& options);

// Wipes each file in turn, going on after a failure (reported on standard
// error); true when every file is gone.
bool RunWipe(const Options& options);

}  // namespace morvane::cli
