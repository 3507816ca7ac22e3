// Where morvane-cli takes the password from: a file, a descriptor, or the
// terminal without echo. Never from the command line.
#pragma once

#include <string>

#include "cli/Options.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane::cli {

// The longest first line a password file or descriptor may hold.
inline constexpr std::size_t MaxPasswordLine = 4096;

// The first line of descriptor `fd` without its line ending (LF or CR LF),
// at most MaxPasswordLine bytes; `from` names the descriptor in messages.
std::string ReadPasswordLine(int fd, const std::string& from);

// The password as the key's 8-bit characters (Windows-1252). At the
// terminal it is asked twice when encrypting; the cipher's length rule is
// checked on the first entry, before the second is asked.
std::string ReadPassword(const Options& options);

}  // namespace morvane::cli
