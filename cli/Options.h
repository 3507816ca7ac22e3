// The parsed command line of morvane-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cipher/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "xor/SecurityLevel.h"

namespace morvane::cli {

// A command line that does not make sense; main prints it with the usage.
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

// A file the command refuses before touching anything; shown as "NAME: message".
class EFileRefused : public Exception {
public:
    EFileRefused(std::string path, const std::string& message) : Exception(message), path_(std::move(path)) {}
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

enum class Command { Encrypt, Decrypt, Wipe, Identify, Help, Version };

// "-" as SOURCE or OUTPUT: standard input or output. Standard input is
// read from descriptor 0 itself; this name stands for it in the components,
// and messages call it "standard input".
inline constexpr const char* StandardStream = "-";
inline constexpr const char* StandardInputPath = "/dev/stdin";

inline constexpr const char* StandardInputTwice = "standard input cannot hold both the password and SOURCE";

struct Options {
    Command command = Command::Help;
    const TCipherInfo* cipher = nullptr;
    bool autoCipher = false;  // -c auto: the one plausible candidate of identify
    TCipherMode mode = ECBMode;
    bool modeGiven = false;
    std::optional<std::string> iv;  // as typed (UTF-8)
    std::optional<int> rounds;
    std::optional<TSecurityLevel> level;
    std::optional<std::string> passwordFile;
    std::optional<int> passwordFd;
    unsigned threads = 0;  // 0: every core the process may use
    bool force = false;
    bool wipe = false;
    bool quiet = false;
    bool recursive = false;          // -R: every operand a file or a folder to walk
    bool removeFolders = false;      // wipe -R: remove the folders it emptied
    bool json = false;               // identify
    bool allRounds = false;          // identify and -c auto: RC5 rounds 0 to 255
    std::string source;              // encrypt and decrypt
    std::string output;              // named or derived from SOURCE
    std::vector<std::string> files;  // wipe; identify: its one FILE; encrypt and decrypt with -R
};

// Raises EUsageError for anything it cannot accept.
Options ParseOptions(int argc, char** argv);

// OUTPUT when it is left out: SOURCE plus the cipher's extension when
// encrypting, SOURCE without it when decrypting (with -c auto, without the
// extension of any cipher). Raises EUsageError when no name follows from
// SOURCE.
std::string DefaultOutput(const Options& o);

}  // namespace morvane::cli
