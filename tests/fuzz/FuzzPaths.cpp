// Path expansion: every result is absolute and free of ".", ".." and
// repeated separators, and expanding it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path(reinterpret_cast<const char*>(data), size);
    if (path.find('\0') != std::string::npos) return 0;  // no path holds one
    const std::string full = morvane::ExpandFileName(path);
    if (full.empty() || full[0] != '/') __builtin_trap();
    if (full.find("//") != std::string::npos) __builtin_trap();
    const std::string padded = full + "/";
    if (padded.find("/./") != std::string::npos || padded.find("/../") != std::string::npos) __builtin_trap();
    if (full.size() > 1 && full.back() == '/') __builtin_trap();
    if (morvane::ExpandFileName(full) != full) __builtin_trap();
    return 0;
}
