// The one Windows-1252 conversion: text it accepts comes back unchanged
// through the inverse, anything else is refused with EConvertError, and
// every byte string but those with one of the five unassigned codes comes
// back through the conversion of its own text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    try {
        const std::string bytes = morvane::Utf8ToCp1252(utf8);
        if (bytes.size() > utf8.size()) __builtin_trap();
        if (morvane::Cp1252ToUtf8(bytes) != utf8) __builtin_trap();
    } catch (const morvane::EConvertError&) {
    }
    const bool unassigned = utf8.find_first_of("\x81\x8D\x8F\x90\x9D") != std::string::npos;
    try {
        if (morvane::Utf8ToCp1252(morvane::Cp1252ToUtf8(utf8)) != utf8) __builtin_trap();
        if (unassigned) __builtin_trap();
    } catch (const morvane::EConvertError&) {
        if (!unassigned) __builtin_trap();
    }
    return 0;
}
