// The command line of morvane-cli, in one place.
#pragma once

namespace morvane::cli {

inline constexpr const char* Usage = R"(Usage:
  morvane-cli encrypt|decrypt --cipher NAME [--mode ecb|cbc|cfb] [--iv TEXT] [--rounds N]
              [--level low|medium|high] [--password-file FILE | --password-fd N]
              [--wipe] [--quiet] SOURCE OUTPUT
  morvane-cli wipe FILE...
  morvane-cli --help | --version
)";

inline constexpr const char* Help = R"(
Encrypts or decrypts SOURCE into OUTPUT with a password, as the Morvane
windows do; the output has no header. OUTPUT appears only when complete.

Options:
  --cipher NAME         xor, des, idea, blowfish, rc4 or rc5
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

Exit status: 0 done, 1 the operation failed, 2 usage error.

Example:
  morvane-cli encrypt --cipher blowfish --mode cbc plan.txt plan.bf
)";

}  // namespace morvane::cli
