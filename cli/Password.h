// Where morvane-cli takes the password from: a file, a descriptor, or the
// terminal without echo. Never from the command line.
#pragma once

#include <string>

#include "cli/Options.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane::cli {

// The password as the key's 8-bit characters (Windows-1252). At the
// terminal it is asked twice when `confirm` is set.
std::string ReadPassword(const Options& options, bool confirm);

}  // namespace morvane::cli
