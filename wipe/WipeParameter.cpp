/*
 * Reads the parameter text from its end: the trailing digits first, then the /C in front of them,
 * so digits or a /C inside the path stay part of it.
 */
#include "wipe/WipeParameter.h"

namespace morvane {

TWipeRequest ParseWipeParameter(const std::string& text) {
    const std::size_t digits = text.find_last_not_of("0123456789") + 1;  // npos + 1 == 0
    // The test digits < 2 must come before compare, or digits - 2 would wrap around. For "/a/C100"
    // digits is 4, the /C sits at 2 and the path is "/a".
    if (digits == text.size() || digits < 2 || text.compare(digits - 2, 2, "/C") != 0)
        throw EWipeParameterError(
            "the parameter must be the file followed by /C and the percentage to verify, as in FILE/C100");
    if (digits == 2) throw EWipeParameterError("the parameter names no file before /C");

    // Leading zeros are allowed; more than three significant digits are above 100 anyway.
    const std::string number = text.substr(digits);
    const std::size_t first = number.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "0" : number.substr(first);
    // The length is tested first so that stoul never gets a number too long for it; 101 merely
    // stands for too large. "007" becomes "7", "000" becomes "0".
    const unsigned percent = significant.size() > 3 ? 101u : static_cast<unsigned>(std::stoul(significant));
    if (percent > 100) throw EWipeParameterError("the percentage to verify must be 0 to 100");
    return {text.substr(0, digits - 2), percent};
}

}  // namespace morvane
