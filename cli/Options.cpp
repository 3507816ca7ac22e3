/*
 * Turns the command line into an Options value or throws EUsageError. ParseOptions takes the
 * command word, lets getopt_long collect options and operands, and then hands both to
 * CheckIdentify or Check, which refuse combinations that make no sense and fill in the source,
 * output or file list. Rules between options wait for that second stage, so the order in which
 * they were typed does not matter to them. DefaultOutput relies on the command and source being
 * set already, and on the cipher where it is known.
 */
#include "cli/Options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

namespace morvane::cli {

namespace {

// Long options without a short form.
enum : int {
    // Starts above the range of a char, so these values cannot collide with the letters
    // getopt_long returns for the other options.
    OptIv = 256,
    OptPasswordFile,
    OptPasswordFd,
    OptWipe,
    OptThreads,
    OptJson,
    OptAllRounds,
    OptRemoveFolders
};

// clang-format off
const option LongOptions[] = {
    {"cipher",        required_argument, nullptr, 'c'},
    {"mode",          required_argument, nullptr, 'm'},
    {"iv",            required_argument, nullptr, OptIv},
    {"rounds",        required_argument, nullptr, 'r'},
    {"level",         required_argument, nullptr, 'l'},
    {"password-file", required_argument, nullptr, OptPasswordFile},
    {"password-fd",   required_argument, nullptr, OptPasswordFd},
    {"force",         no_argument,       nullptr, 'f'},
    {"wipe",          no_argument,       nullptr, OptWipe},
    {"threads",       required_argument, nullptr, OptThreads},
    {"quiet",         no_argument,       nullptr, 'q'},
    {"recursive",     no_argument,       nullptr, 'R'},
    {"remove-folders", no_argument,      nullptr, OptRemoveFolders},
    {"json",          no_argument,       nullptr, OptJson},
    {"all-rounds",    no_argument,       nullptr, OptAllRounds},
    {"help",          no_argument,       nullptr, 'h'},
    {"version",       no_argument,       nullptr, 'V'},
    {nullptr,         0,                 nullptr, 0},
};
// clang-format on

// The leading ':' makes a missing value come back as ':', for our own message.
constexpr const char* ShortOptions = ":c:m:r:l:fqRhV";

// The values of --mode and --level, as typed.
// clang-format off
constexpr struct { const char* name; TCipherMode mode; } Modes[] = {
    {"ecb", ECBMode},
    {"cbc", CBCMode},
    {"cfb", CFBMode},
};
constexpr struct { const char* name; TSecurityLevel level; } Levels[] = {
    {"low",    slLow},
    {"medium", slMedium},
    {"high",   slHigh},
};
// clang-format on

TCipherMode ParseMode(const std::string& text) {
    // The match is exact and case counts: "cbc" is taken, "CBC" is refused.
    for (const auto& m : Modes)
        if (text == m.name) return m.mode;
    throw EUsageError("--mode is ecb, cbc or cfb");
}

const char* ModeName(TCipherMode mode) {
    for (const auto& m : Modes)
        if (mode == m.mode) return m.name;
    return "?";
}

TSecurityLevel ParseLevel(const std::string& text) {
    for (const auto& l : Levels)
        if (text == l.name) return l.level;
    throw EUsageError("--level is low, medium or high");
}

// Both bounds are allowed values. The end pointer refuses trailing text such as "12x", and errno
// catches numbers too large for a long, which is why it is cleared first. An empty text needs its
// own test, because there the end pointer also stands on the final zero. Leading blanks and a plus
// sign pass, as strtol skips them.
int ParseNumber(const std::string& text, const std::string& option, int low, int high) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
        throw EUsageError(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(value);
}

// The option as the user wrote it, for messages.
std::string Spelling(int c, int longIndex) {
    // The index is -1 for a short option. An abbreviated long option, such as --thr, is shown by
    // its full name from the table.
    if (longIndex >= 0) return std::string("--") + LongOptions[longIndex].name;
    return std::string("-") + static_cast<char>(c);
}

// With -R every operand is a source, a file or a folder; each output takes
// its default name, so neither standard stream has a place.
void CheckRecursive(Options& o, const std::vector<std::string>& operands) {
    // Runs for encrypt and decrypt; wipe -R has returned through CheckWipe before this. The
    // operands go to files, while source and output stay unset for the caller to fill file by
    // file.
    if (operands.empty()) throw EUsageError("-R needs at least one file or folder");
    if (o.autoCipher) throw EUsageError("-c auto judges one file; -R needs the cipher's name");
    for (const auto& name : operands)
        if (name == StandardStream) throw EUsageError("-R takes files and folders, not standard input");
    o.files = operands;
}

// "-r docs" is what a user of other tools types for a folder.
void ParseRounds(Options& o, const std::string& value, const std::string& spelling) {
    try {
        o.rounds = ParseNumber(value, spelling, 0, 255);
    } catch (const EUsageError& e) {
        // Tells a number out of range from a word. "-r 300" keeps the plain range message and "-r
        // docs" gains the hint, as does an empty value; "--rounds docs" does not, since nobody
        // types that for -R.
        const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        if (spelling != "-r" || number) throw;
        throw EUsageError(e.Message() + "; did you mean -R (--recursive)?");
    }
}

void CheckWipe(Options& o, const std::vector<std::string>& operands) {
    if (operands.empty()) throw EUsageError("wipe needs at least one FILE");
    // The mode is judged by modeGiven, because its default value cannot show whether -m was typed.
    // CheckCipherChoice has already refused --json, --all-rounds and -c auto for this command.
    if (o.cipher || o.modeGiven || o.iv || o.rounds || o.level || o.passwordFile || o.passwordFd || o.force || o.wipe ||
        o.threads)
        throw EUsageError("wipe takes no option but --quiet, -R and --remove-folders");
    o.files = operands;
}

// The cipher whose extension ends `source`'s name, or null.
const TCipherInfo* CipherOfExtension(const std::string& source) {
    // Looks at the last path component alone, so a folder's name cannot match. The name must be
    // longer than the extension: with ".x", "a.x" matches but a file called just ".x" does not.
    const std::string name = source.substr(source.rfind('/') == std::string::npos ? 0 : source.rfind('/') + 1);
    for (const auto& c : Ciphers())
        if (name.size() > c.Extension.size() && name.ends_with(c.Extension)) return &c;
    return nullptr;
}

// Stands in for Check, which identify does not pass through, so the rule on the two password
// options is repeated here. RunIdentify counts on exactly one entry in files.
void CheckIdentify(Options& o, const std::vector<std::string>& operands) {
    if (operands.size() != 1) throw EUsageError("identify takes one FILE");
    if (o.cipher || o.autoCipher || o.modeGiven || o.iv || o.rounds || o.level || o.force || o.wipe || o.threads ||
        o.quiet || o.recursive || o.removeFolders)
        throw EUsageError("identify takes no option but the password's, --json and --all-rounds");
    if (o.passwordFile && o.passwordFd) throw EUsageError("--password-file and --password-fd exclude each other");
    if (operands[0] == StandardStream) throw EUsageError("identify needs a FILE, not standard input");
    o.files = operands;
}

// -c auto finds the mode, rounds and level with the cipher; only the IV
// cannot be found. It reads SOURCE twice, so standard input will not do.
void CheckAuto(const Options& o, const std::vector<std::string>& operands) {
    if (o.command != Command::Decrypt) throw EUsageError("-c auto applies to decrypt only");
    if (o.modeGiven || o.rounds || o.level) throw EUsageError("-c auto finds the mode, rounds and level itself");
    // No operands at all is let through here; the operand count in Check refuses that.
    if (!operands.empty() && operands[0] == StandardStream)
        throw EUsageError("-c auto needs a SOURCE file, not standard input");
}

// The cipher: -c, else for decrypt SOURCE's extension; -c auto finds it
// when the password is known.
void CheckCipherChoice(Options& o, const std::vector<std::string>& operands) {
    if (o.json) throw EUsageError("--json applies to identify");
    if (o.allRounds && !o.autoCipher) throw EUsageError("--all-rounds applies to identify and -c auto");
    if (o.autoCipher) return CheckAuto(o, operands);
    // An explicit -c wins over the extension. Other commands keep a null cipher: wipe would
    // otherwise refuse "a.x" as if -c had been given. Under -R no single name could speak for the
    // whole run.
    if (o.cipher == nullptr && o.command == Command::Decrypt && !operands.empty() && !o.recursive)
        o.cipher = CipherOfExtension(operands[0]);
}

// What standard input and output, as SOURCE and OUTPUT, cannot also be.
void CheckStandardStreams(const Options& o) {
    // Descriptor 0 is the same stream as "-", and its bytes can be read once, as the password or
    // as the source.
    if (o.source == StandardStream && ((o.passwordFile && *o.passwordFile == StandardStream) || o.passwordFd == 0))
        throw EUsageError(StandardInputTwice);
    if (o.wipe && o.output == StandardStream) throw EUsageError("--wipe needs an OUTPUT file to read back");
}

// The order matters: the cipher is settled first, wipe leaves before a cipher is demanded, and
// source is set before DefaultOutput reads it.
void Check(Options& o, const std::vector<std::string>& operands) {
    CheckCipherChoice(o, operands);
    if (o.removeFolders && !(o.command == Command::Wipe && o.recursive))
        throw EUsageError("--remove-folders goes with wipe -R only");
    if (o.command == Command::Wipe) return CheckWipe(o, operands);
    if (o.recursive) CheckRecursive(o, operands);
    else if (operands.empty() || operands.size() > 2) throw EUsageError("encrypt and decrypt take SOURCE and OUTPUT");
    if (o.cipher == nullptr && !o.autoCipher) throw EUsageError("--cipher is required");
    // With -c auto the cipher pointer is null, so it must be tested first; the kind is still open,
    // and --iv has to be allowed in case a block cipher turns up.
    const bool block = o.autoCipher || o.cipher->Kind == TCipherKind::Block;
    if (!block && (o.mode != ECBMode || o.iv)) throw EUsageError("--mode and --iv apply to the block ciphers only");
    // The pointer is not null here or in the next test: without a cipher the parse gets this far
    // with -c auto alone, and CheckAuto has refused --rounds and --level by then.
    if (o.rounds && !o.cipher->HasRounds) throw EUsageError("--rounds applies to rc5 only");
    if (o.level && !o.cipher->HasLevel) throw EUsageError("--level applies to xor only");
    if (o.passwordFile && o.passwordFd) throw EUsageError("--password-file and --password-fd exclude each other");
    if (o.iv && o.iv->empty()) throw EUsageError("--iv is empty; give the IV text or leave --iv out");
    // Encrypting can do without --iv, because JobSettings makes a random one and announces it;
    // decrypting cannot, as nothing here tells which IV was used.
    if (block && o.mode != ECBMode && !o.iv) {
        if (o.command == Command::Decrypt)
            throw EUsageError(std::string("decrypt in ") + ModeName(o.mode) + " mode needs --iv");
        if (o.quiet) throw EUsageError("--quiet would hide the random IV: give --iv");
    }
    if (o.recursive) return;
    o.source = operands[0];
    if (o.wipe && o.source == StandardStream) throw EUsageError("--wipe needs a SOURCE file, not standard input");
    o.output = operands.size() == 2 ? operands[1] : DefaultOutput(o);
    CheckStandardStreams(o);
}

}  // namespace

// Encrypting appends the cipher's extension and decrypting strips it. With ".x", "dir/a.x" has 7
// characters, more than 4 for the folder part plus 2, and gives "dir/a"; "dir/.x" has 6 and is
// refused, since no name would be left. That size test also keeps the subtraction in compare from
// going below zero. Standard input has no name to build on and is refused.
std::string DefaultOutput(const Options& o) {
    const TCipherInfo* cipher = o.cipher != nullptr ? o.cipher : CipherOfExtension(o.source);
    if (cipher == nullptr) throw EUsageError("cannot tell the output name; name an OUTPUT");
    const std::string extension(cipher->Extension);
    if (o.source != StandardStream) {
        if (o.command == Command::Encrypt) return o.source + extension;
        const std::size_t slash = o.source.rfind('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        if (o.source.size() > nameStart + extension.size() &&
            o.source.compare(o.source.size() - extension.size(), extension.size(), extension) == 0)
            return o.source.substr(0, o.source.size() - extension.size());
    }
    throw EUsageError("cannot tell the output name; name an OUTPUT");
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    if (argc < 2) throw EUsageError("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        o.command = Command::Help;
        return o;
    }
    if (command == "--version" || command == "-V") {
        o.command = Command::Version;
        return o;
    }
    if (command == "encrypt") o.command = Command::Encrypt;
    else if (command == "decrypt") o.command = Command::Decrypt;
    else if (command == "wipe") o.command = Command::Wipe;
    else if (command == "identify") o.command = Command::Identify;
    else throw EUsageError("unknown command '" + command + "'");

    // getopt_long sees the command as its program name and keeps permuting
    // options and operands (so "encrypt src -c des out" works); "--" ends
    // the options. optind 0 makes glibc start afresh, forgetting where an
    // earlier parse stopped inside a cluster of short options.
    std::vector<std::string> operands;
    ::optind = 0;
    ::opterr = 0;
    // Dropping the real program name puts the command word at index 0, which getopt_long does not
    // read as an operand.
    const int count = argc - 1;
    char** args = argv + 1;
    for (;;) {
        // Reset on each turn, because getopt_long leaves it alone for a short option and Spelling
        // would otherwise name the previous long one.
        int longIndex = -1;
        const int c = ::getopt_long(count, args, ShortOptions, LongOptions, &longIndex);
        if (c == -1) break;
        const std::string value = ::optarg != nullptr ? ::optarg : "";
        switch (c) {
            case 'c':
                // Both fields are set each time, so the last -c wins: "-c auto -c des" ends with
                // des and autoCipher off.
                o.autoCipher = value == "auto";
                o.cipher = o.autoCipher ? nullptr : FindCipher(value);
                if (o.cipher == nullptr && !o.autoCipher) throw EUsageError("unknown cipher '" + value + "'");
                break;
            case 'm':
                o.mode = ParseMode(value);
                o.modeGiven = true;
                break;
            case OptIv: o.iv = value; break;
            case 'r': ParseRounds(o, value, Spelling(c, longIndex)); break;
            case 'l': o.level = ParseLevel(value); break;
            case OptPasswordFile: o.passwordFile = value; break;
            case OptPasswordFd: o.passwordFd = ParseNumber(value, Spelling(c, longIndex), 0, 1 << 20); break;
            case 'f': o.force = true; break;
            case OptWipe: o.wipe = true; break;
            case OptThreads:
                // The lower bound of 1 keeps negative numbers away from the cast to unsigned.
                o.threads = static_cast<unsigned>(ParseNumber(value, Spelling(c, longIndex), 1, 1024));
                break;
            case 'q': o.quiet = true; break;
            case 'R': o.recursive = true; break;
            case OptRemoveFolders: o.removeFolders = true; break;
            case OptJson: o.json = true; break;
            case OptAllRounds: o.allRounds = true; break;
            // Returns at once, skipping the checks and whatever follows; a bad option before it
            // has already thrown.
            case 'h': o.command = Command::Help; return o;
            case 'V': o.command = Command::Version; return o;
            case ':': {
                // getopt_long has stepped past the option that lacks its value, so the word to
                // quote is the one before optind.
                const char* arg = args[::optind - 1];
                throw EUsageError(std::string(arg) + " needs a value");
            }
            default: {
                // For an unknown letter optopt holds that letter, which matters inside a cluster
                // such as "-fz"; for an unknown long option it is 0 and the whole word is quoted.
                const std::string arg =
                    ::optopt != 0 ? std::string("-") + static_cast<char>(::optopt) : std::string(args[::optind - 1]);
                throw EUsageError("unknown option " + arg);
            }
        }
    }
    // Permuting has moved the operands behind the options, so they are what remains from optind
    // on, in the order typed.
    for (int i = ::optind; i < count; ++i) operands.emplace_back(args[i]);
    for (const auto& name : operands)
        if (name.empty()) throw EUsageError("an empty name names no file");
    o.command == Command::Identify ? CheckIdentify(o, operands) : Check(o, operands);
    return o;
}

}  // namespace morvane::cli
