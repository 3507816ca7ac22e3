// morvane-cli: the command-line companion of the Morvane windows, on the
// same core components.
#include <cstring>
#include <iostream>

#include "cli/Commands.h"
#include "cli/Complain.h"
#include "cli/Identify.h"
#include "cli/Options.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "cli/Verdict.h"
#include "platform/rtl/Hardening.h"
#include "platform/rtl/IoCodes.h"
#include "wipe/Wipe.h"

using namespace morvane;
using namespace morvane::cli;

namespace {

// Exit statuses (128 + N after signal N: cli/Signals.cpp).
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Misused = 2;

// The I/O table's text, with the system's reason where the table has none.
std::string Describe(const EInOutError& e) {
    const int err = ErrnoOfIoCode(e.ErrorCode());
    if (err == 0) return e.Message();
    return e.Message() + " (" + std::strerror(err) + ")";
}

int Misuse(const EUsageError& e) {
    Complain("", e.Message());
    std::cerr << UsageText();
    return Misused;
}

}  // namespace

int main(int argc, char** argv) {
    InstallSignalHandlers();
    try {
        MakeUndumpable();  // before any secret is read
    } catch (const Exception& e) {
        Complain("", e.Message());
        return Failed;
    }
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
            case Command::Wipe: return RunWipe(options) ? Done : Failed;
            case Command::Identify: return RunIdentify(options) ? Done : Failed;
            case Command::Encrypt:
            case Command::Decrypt: RunEncryptDecrypt(options); return Done;
        }
    } catch (const EUsageError& e) {
        return Misuse(e);
    } catch (const EInOutError& e) {
        Complain(e.Path(), Describe(e));
    } catch (const EFileRefused& e) {
        Complain(e.Path(), e.Message());
    } catch (const EVerdictError& e) {
        Complain("", WipeRefusal(e, options.output));
    } catch (const Exception& e) {
        // The components' and the job's own texts, about no single file.
        Complain("", e.Message());
    } catch (const std::exception& e) {
        Complain("", e.what());
    }
    return Failed;
}
