// The wiper's parameter text: an accepted one names a path and a
// percentage of at most 100, and path + "/C" + percentage reads back as it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wipe/WipeParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const morvane::TWipeRequest r = morvane::ParseWipeParameter(text);
        if (r.Path.empty() || r.VerifyPercent > 100) __builtin_trap();
        if (text.compare(0, r.Path.size(), r.Path) != 0) __builtin_trap();
        const morvane::TWipeRequest again =
            morvane::ParseWipeParameter(r.Path + "/C" + std::to_string(r.VerifyPercent));
        if (again.Path != r.Path || again.VerifyPercent != r.VerifyPercent) __builtin_trap();
    } catch (const morvane::EWipeParameterError&) {
    }
    return 0;
}
