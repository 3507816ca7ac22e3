// morvane-cli: the command-line companion of the Morvane windows, on the
// same core components.
#include <iostream>

#include "cli/Batch.h"
#include "cli/Commands.h"
#include "cli/Complain.h"
#include "cli/Identify.h"
#include "cli/Options.h"
#include "cli/Reasons.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "platform/rtl/Hardening.h"

using namespace morvane;
using namespace morvane::cli;

namespace {

// Exit statuses (128 + N after signal N: cli/Signals.cpp).
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Misused = 2;

int Misuse(const EUsageError& e) {
    Complain("", e.Message());
    std::cerr << UsageText();
    return Misused;
}

}  // namespace

int main(int argc, char** argv) {
    InstallSignalHandlers();
    try {
        // Has its own try block: a failure here ends the program with status 1 before the
        // arguments are even parsed.
        MakeUndumpable();  // before any secret is read
    } catch (const Exception& e) {
        Complain("", e.Message());
        return Failed;
    }
    // Declared outside the try blocks because the last handler still needs options.output.
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const EUsageError& e) {
        return Misuse(e);
    }

    try {
        switch (options.command) {
            case Command::Help: std::cout << HelpText(); return Done;
            case Command::Version: std::cout << "morvane-cli 2.0\n"; return Done;
            case Command::Wipe: return (options.recursive ? RunMany(options) : RunWipe(options)) ? Done : Failed;
            case Command::Identify: return RunIdentify(options) ? Done : Failed;
            case Command::Encrypt:
            case Command::Decrypt:
                if (options.recursive) return RunMany(options) ? Done : Failed;
                // Unlike the other commands, no result is tested here: a failure changes the exit
                // status only if it is thrown.
                RunEncryptDecrypt(options);
                return Done;
        }
    } catch (const EUsageError& e) {
        // A usage error can also surface while a command runs. This handler must stay ahead of the
        // catch-all, which would end with status 1 instead of 2 and leave out the usage text.
        return Misuse(e);
    } catch (...) {
        const TReason reason = ReasonOf(std::current_exception(), options.output);
        Complain(reason.Name, reason.Text);
    }
    // Reached once the catch-all has complained, or if the command matched no case.
    return Failed;
}
