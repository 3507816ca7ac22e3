#include "cli/Options.h"

#include <cstdlib>

#include "cipher/Registry.h"

namespace morvane::cli {

namespace {

int ParseNumber(const std::string& text, const std::string& option, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        throw EUsageError(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(value);
}

void Check(const Options& o) {
    if (o.command == Command::Wipe) {
        if (o.files.empty()) throw EUsageError("wipe needs at least one FILE");
        return;
    }
    if (o.files.size() != 2) throw EUsageError("encrypt and decrypt take SOURCE and OUTPUT");
    if (o.cipher.empty()) throw EUsageError("--cipher is required");
    const TCipherInfo* cipher = FindCipher(o.cipher);
    if (cipher == nullptr) throw EUsageError("unknown cipher '" + o.cipher + "'");
    if (o.mode != "ecb" && o.mode != "cbc" && o.mode != "cfb") throw EUsageError("--mode is ecb, cbc or cfb");
    const bool block = cipher->Kind == TCipherKind::Block;
    if (!block && (o.mode != "ecb" || o.iv)) throw EUsageError("--mode and --iv apply to the block ciphers only");
    if (o.rounds && !cipher->HasRounds) throw EUsageError("--rounds applies to rc5 only");
    if (o.level && !cipher->HasLevel) throw EUsageError("--level applies to xor only");
    if (o.level && *o.level != "low" && *o.level != "medium" && *o.level != "high")
        throw EUsageError("--level is low, medium or high");
    if (o.passwordFile && o.passwordFd) throw EUsageError("--password-file and --password-fd exclude each other");
    if (block && o.mode != "ecb" && !o.iv) {
        if (o.command == Command::Decrypt) throw EUsageError("decrypt in " + o.mode + " mode needs --iv");
        if (o.quiet) throw EUsageError("--quiet would hide the random IV: give --iv");
    }
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    if (argc < 2) throw EUsageError("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        o.command = Command::Help;
        return o;
    }
    if (command == "--version") {
        o.command = Command::Version;
        return o;
    }
    if (command == "encrypt") o.command = Command::Encrypt;
    else if (command == "decrypt") o.command = Command::Decrypt;
    else if (command == "wipe") o.command = Command::Wipe;
    else throw EUsageError("unknown command '" + command + "'");

    bool onlyFiles = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFiles || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (o.command == Command::Wipe) throw EUsageError("wipe takes no option " + arg);
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw EUsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--cipher") o.cipher = value();
        else if (arg == "--mode") o.mode = value();
        else if (arg == "--iv") o.iv = value();
        else if (arg == "--rounds") o.rounds = ParseNumber(value(), arg, 0, 255);
        else if (arg == "--level") o.level = value();
        else if (arg == "--password-file") o.passwordFile = value();
        else if (arg == "--password-fd") o.passwordFd = ParseNumber(value(), arg, 0, 1 << 20);
        else if (arg == "--wipe") o.wipe = true;
        else if (arg == "--quiet") o.quiet = true;
        else throw EUsageError("unknown option " + arg);
    }
    Check(o);
    return o;
}

}  // namespace morvane::cli
