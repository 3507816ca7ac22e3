// The commands of morvane-cli over the core components.
#pragma once

#include "cli/Options.h"

namespace morvane::cli {

// Raises the components' own exceptions on failure.
void RunEncryptDecrypt(const Options& options);

}  // namespace morvane::cli
