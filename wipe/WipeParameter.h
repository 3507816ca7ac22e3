// The wiper's parameter text: the path of the file followed directly by "/C"
// and the percentage to read back, as in "/home/ann/plan.txt/C100".
#pragma once

#include <string>

#include "platform/rtl/Exceptions.h"

namespace morvane {

// A parameter text the wiper refuses; it touches nothing then.
class EWipeParameterError final : public Exception {
public:
    using Exception::Exception;
};

struct TWipeRequest {
    std::string Path;
    unsigned VerifyPercent = 0;
};

// The path is everything before the last "/C" that only digits follow up to
// the end. Raises EWipeParameterError when there is no such suffix, the path
// before it is empty or the percentage is above 100.
TWipeRequest ParseWipeParameter(const std::string& text);

}  // namespace morvane
