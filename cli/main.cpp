// morvane-cli: the command-line companion of the Morvane windows, on the
// same core components.
#include <iostream>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/Usage.h"
#include "exec/Wipe.h"

using namespace morvane;
using namespace morvane::cli;

namespace {

// Every diagnostic in one form: "morvane-cli: [NAME: ]message".
void Complain(const std::string& name, const std::string& message) {
    std::cerr << "morvane-cli: " << (name.empty() ? "" : name + ": ") << message << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const EUsageError& e) {
        Complain("", e.Message());
        std::cerr << UsageText();
        return 2;
    }

    const std::string subject = options.files.empty() ? "" : options.files[0];
    try {
        switch (options.command) {
            case Command::Help: std::cout << HelpText(); return 0;
            case Command::Version: std::cout << "morvane-cli 2.0\n"; return 0;
            case Command::Wipe: return RunWipe(options) ? 0 : 1;
            case Command::Encrypt:
            case Command::Decrypt: RunEncryptDecrypt(options); return 0;
        }
    } catch (const EUsageError& e) {
        Complain("", e.Message());
        std::cerr << UsageText();
        return 2;
    } catch (const EWipeError& e) {
        Complain("", e.Message());
    } catch (const EInOutError& e) {
        Complain(e.Path().empty() ? subject : e.Path(), e.Message());
    } catch (const Exception& e) {
        Complain(subject, e.Message());
    } catch (const std::exception& e) {
        Complain(subject, e.what());
    }
    return 1;
}
