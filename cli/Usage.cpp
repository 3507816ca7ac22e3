/*
 * Builds the two texts that explain the command line: the short usage and the full help. The help
 * is put together at each call from three fixed texts and a table made from the cipher registry,
 * so the table follows the registry while the rest is kept by hand. Each piece ends its own last
 * line, and those after the first open with a line break, which leaves one blank line between
 * them.
 */
#include "cli/Usage.h"

#include "cipher/Registry.h"

namespace morvane::cli {

namespace {

// Used alone and as the head of the help, so it opens without a blank line. In these raw literals
// spaces and line breaks print as typed, and a parenthesis closed right before a double quote
// would end the text.
constexpr const char* Usage = R"(Usage:
  morvane-cli encrypt|decrypt -c NAME [-m ecb|cbc|cfb] [--iv TEXT] [-r N] [-l LEVEL]
              [--password-file FILE | --password-fd N] [-f] [-q] [--wipe] [--threads N]
              SOURCE [OUTPUT]
  morvane-cli encrypt|decrypt -R -c NAME [options] FILE-OR-FOLDER...
  morvane-cli identify [--password-file FILE | --password-fd N] [--json] [--all-rounds] FILE
  morvane-cli wipe [-q] FILE...
  morvane-cli wipe -R [-q] [--remove-folders] FILE-OR-FOLDER...
  morvane-cli -h | --help
  morvane-cli -V | --version
)";

// Some defaults named here are set elsewhere and have to change together with this text: ecb is
// the initial mode of the parsed options, and their thread count of 0 stands for every core. Near
// the end the raw literal is closed around MORVANE_INSTALLED_RAZE and opened again, because a
// macro is not expanded inside a literal. The macro has to give a string literal, which the
// compiler joins with its neighbours.
constexpr const char* Options = R"(
Encrypts or decrypts SOURCE into OUTPUT with a password, as the Morvane
windows do. The output has no header: block ciphers add up to 7 zero bytes
to the last block in ECB and CBC, and decryption keeps them. OUTPUT appears
only when it is complete.

SOURCE - reads standard input from where it stands; OUTPUT - writes standard
output (encrypted data is never written to a terminal). Without OUTPUT,
encrypt writes SOURCE plus the cipher's extension and decrypt removes it. An
existing OUTPUT file, or one that appears during the run, is replaced only
with --force.

With -R every operand is a file or a folder, walked without following links;
each regular file goes to its default OUTPUT, several at once, with a line
for each and a summary on standard error. A file that already ends in the
extension (encrypt), does not (decrypt), or whose OUTPUT exists, is skipped.

Every decryption judges its output: a note says what it looks like ("looks
like: POSIX tar archive"), or that it looks like random data, as a wrong
password, mode, IV or rounds give. With --wipe, SOURCE is wiped only when
the output is plausible.

Options:
  -c, --cipher NAME         one of the ciphers below; decrypt without -R
                            takes it from SOURCE's extension when it is left
                            out, and "auto" tries them all (as identify does)
                            and takes the one that fits
  -m, --mode MODE           ecb (default), cbc or cfb; block ciphers only
      --iv TEXT             the IV text for cbc and cfb; without it, encrypt
                            makes a random one of 8 letters and digits and
                            prints "IV: TEXT" on standard error before it
                            starts (decrypt needs it)
  -r, --rounds N            rc5 rounds, 0 to 255 (default 8)
  -l, --level LEVEL         xor security level: low (default), medium or high
      --password-file FILE  read the password from the first line of FILE
                            (- is standard input, unless SOURCE is)
      --password-fd N       read the password from the first line of
                            descriptor N. Without either, the password is
                            asked at the terminal (twice when encrypting); it
                            is never an argument
  -f, --force               replace an existing OUTPUT file, or write over a
                            block device
  -q, --quiet               no notes and no progress line; with -R only the
                            files that failed or were skipped for an OUTPUT
  -R, --recursive           every operand is a file or a folder to walk
      --remove-folders      wipe -R: also remove the folders it emptied
      --json                identify: the candidates as JSON
      --all-rounds          identify and -c auto: every RC5 round count, 0
                            to 255
      --wipe                after success, once OUTPUT reads back to SOURCE,
                            destroy SOURCE with the wiper
      --threads N           threads of a pass, this one included, for ECB,
                            the CBC/CFB decryptions and the XOR cipher; with
                            -R for the files done at once
                            (default: every core this process may use)
  -h, --help                print this help and exit
  -V, --version             print the version and exit
  --                        ends the options

  identify FILE             try every cipher, mode, common RC5 rounds
                            (--all-rounds: 0 to 255) and XOR level on the
                            first MiB of FILE with the password, and list the
                            ones that give a plausible output, best first
                            (--json: as JSON)
  wipe FILE...              destroy each FILE: overwrite, verify, rename,
                            remove; what that cannot reach:
                            )" MORVANE_INSTALLED_RAZE R"( --help
)";

// The 128+N agrees with EndBySignal, which exits with that status where the signal's default
// action did not end the process: 130 for SIGINT, which is 2.
constexpr const char* Footer = R"(
Exit status:
  0      done
  1      the operation failed; an existing OUTPUT is as it was. With -R: a
         file failed, or was skipped because its OUTPUT exists
  2      the command line was not understood
  128+N  ended by signal N (the signal ends it, as the shell shows); nothing
         is left behind. With -R the files done stay done, and the summary
         names the first not started

Examples:
  morvane-cli encrypt -c blowfish -m cbc plan.txt plan.bf
  morvane-cli encrypt -R -c blowfish --wipe documents
)";

// One line per cipher: its name, its extension and its password rule.
std::string CipherLines() {
    std::string lines = "\nCiphers (NAME, extension, password):\n";
    // The rows keep the order of Ciphers(), so a cipher added there shows up here without a
    // change.
    for (const auto& c : Ciphers()) {
        std::string line = "  " + std::string(c.Name);
        // Pads to 12 columns but also cuts what is longer: after the indent of two, a name has
        // room for 10 bytes, and for 9 if a gap is to remain. With blowfish the line is 10 long,
        // gets two spaces, and the extension starts at column 12, counted from 0.
        line.resize(12, ' ');
        line += c.Extension;
        // The extension has columns 12 to 18: up to 6 bytes keep a gap before the password rule,
        // and anything past 7 is cut. The rule comes last and may have any length.
        line.resize(19, ' ');
        lines += line + std::string(c.KeyRule) + "\n";
    }
    return lines;
}

}  // namespace

std::string UsageText() { return Usage; }

// The first piece is made a std::string because two plain character pointers cannot be added; the
// rest is then appended from left to right.
std::string HelpText() { return std::string(Usage) + Options + CipherLines() + Footer; }

}  // namespace morvane::cli
