#include "cli/Usage.h"

#include "cipher/Registry.h"

namespace morvane::cli {

namespace {

constexpr const char* Usage = R"(Usage:
  morvane-cli encrypt|decrypt --cipher NAME [--mode ecb|cbc|cfb] [--iv TEXT] [--rounds N]
              [--level low|medium|high] [--password-file FILE | --password-fd N]
              [--wipe] [--quiet] SOURCE OUTPUT
  morvane-cli wipe FILE...
  morvane-cli --help | --version
)";

constexpr const char* Options = R"(
Encrypts or decrypts SOURCE into OUTPUT with a password, as the Morvane
windows do; the output has no header. OUTPUT appears only when complete.

Options:
  --cipher NAME         one of the ciphers below
  --mode MODE           ecb (default), cbc or cfb; block ciphers only
  --iv TEXT             the initialisation vector text for cbc and cfb; without
                        it, encrypt makes a random one and prints "IV: TEXT"
                        on standard error (decrypt needs it)
  --rounds N            rc5 rounds, 0 to 255 (default 8)
  --level LEVEL         xor security level: low (default), medium or high
  --password-file FILE  read the password from the first line of FILE
                        (- is standard input)
  --password-fd N       read the password from the first line of descriptor N
                        Without either, the password is asked at the terminal
                        (twice when encrypting). It is never an argument.
  --wipe                after success, and once OUTPUT reads back to SOURCE,
                        destroy SOURCE with the wiper. A wrong password is
                        not detected: decrypt --wipe with a wrong password
                        destroys the only good copy
  --quiet               print nothing but errors (needs --iv in cbc and cfb)

  wipe FILE...          destroy each FILE: overwrite, verify, rename, remove
)";

constexpr const char* Footer = R"(
Exit status: 0 done, 1 the operation failed, 2 usage error.

Example:
  morvane-cli encrypt --cipher blowfish --mode cbc plan.txt plan.bf
)";

// One line per cipher: its name, its extension and its password rule.
std::string CipherLines() {
    std::string lines = "\nCiphers (NAME, extension, password):\n";
    for (const auto& c : Ciphers()) {
        std::string line = "  " + std::string(c.Name);
        line.resize(12, ' ');
        line += c.Extension;
        line.resize(19, ' ');
        lines += line + std::string(c.KeyRule) + "\n";
    }
    return lines;
}

}  // namespace

std::string UsageText() { return Usage; }

std::string HelpText() { return std::string(Usage) + Options + CipherLines() + Footer; }

}  // namespace morvane::cli
