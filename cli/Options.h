// The parsed command line of morvane-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace morvane::cli {

// A command line that does not make sense; main prints it with the usage.
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

enum class Command { Encrypt, Decrypt, Wipe, Help, Version };

struct Options {
    Command command = Command::Help;
    std::string cipher;
    std::string mode = "ecb";
    std::optional<std::string> iv;  // as typed (UTF-8)
    std::optional<int> rounds;
    std::optional<std::string> level;
    std::optional<std::string> passwordFile;
    std::optional<int> passwordFd;
    bool wipe = false;
    bool quiet = false;
    std::vector<std::string> files;  // SOURCE OUTPUT, or the files to wipe
};

// Raises EUsageError for anything it cannot accept.
Options ParseOptions(int argc, char** argv);

}  // namespace morvane::cli
