/*
 * Writes each diagnostic as one prefixed line on standard error; Note passes Complain an empty
 * name, which drops the name part.
 */
#include "cli/Complain.h"

#include <iostream>

#include "cli/Options.h"

namespace morvane::cli {

void Complain(const std::string& name, const std::string& message) {
    const std::string shown = name == StandardInputPath ? "standard input" : name;
    std::cerr << "morvane-cli: " << (shown.empty() ? "" : shown + ": ") << message << '\n';
}

void Note(const std::string& message) { Complain("", "note: " + message); }

}  // namespace morvane::cli
