// What morvane-cli says about a failure: the file it concerns, if any, and
// the text, from the exception that reported it.
#pragma once

#include <exception>
#include <string>

namespace morvane::cli {

struct TReason {
    std::string Name;  // the file, or empty for a failure that concerns none
    std::string Text;
};

// For any exception but EUsageError, which main answers with the usage;
// `output` is the OUTPUT of the run it ended, which a wipe's refusal names.
TReason ReasonOf(const std::exception_ptr& error, const std::string& output);

}  // namespace morvane::cli
