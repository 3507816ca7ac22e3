// Clears memory that held a secret in a way the optimiser cannot drop.
#pragma once

#include <cstddef>
#include <string>

namespace morvane {

inline void WipeMemory(void* p, std::size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0;
}

// Overwrites a secret held in a string, all of its storage (an earlier,
// longer value may lie past the end), then empties it.
inline void WipeString(std::string& s) {
    s.resize(s.capacity());
    WipeMemory(s.data(), s.size());
    s.clear();
}

}  // namespace morvane
