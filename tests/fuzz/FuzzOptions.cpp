// The command-line parser: any argument vector is either accepted, with
// settings that hold together, or refused with a usage error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/Options.h"

using namespace morvane::cli;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input is the arguments after the program name, separated by NUL.
    std::vector<std::string> args{"morvane-cli"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    try {
        const Options o = ParseOptions(static_cast<int>(args.size()), argv.data());
        if (o.command == Command::Encrypt || o.command == Command::Decrypt) {
            // -c auto leaves the cipher to identify, for decrypt alone.
            if (o.autoCipher ? o.command != Command::Decrypt : o.cipher == nullptr) __builtin_trap();
            // -R: the files and folders to walk, none of them standard input.
            if (o.recursive && (o.files.empty() || !o.source.empty() || o.autoCipher)) __builtin_trap();
            for (const auto& f : o.files)
                if (f.empty() || f == StandardStream) __builtin_trap();
            if (!o.recursive && (o.source.empty() || o.output.empty())) __builtin_trap();
            if (o.rounds && (*o.rounds < 0 || *o.rounds > 255)) __builtin_trap();
        }
        if (o.command == Command::Wipe && o.files.empty()) __builtin_trap();
        if (o.command == Command::Identify && (o.files.size() != 1 || o.cipher != nullptr)) __builtin_trap();
        const bool runs = o.command != Command::Help && o.command != Command::Version;
        if (runs && o.removeFolders && !(o.command == Command::Wipe && o.recursive)) __builtin_trap();
    } catch (const EUsageError&) {
    }
    return 0;
}
