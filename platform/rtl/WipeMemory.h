// Clears memory that held a secret in a way the optimiser cannot drop.
#pragma once

#include <cstddef>
#include <string>

namespace morvane {

inline void WipeMemory(void* p, std::size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0;
}

// Overwrites a secret held in a string, then empties it.
inline void WipeString(std::string& s) {
    WipeMemory(s.data(), s.size());
    s.clear();
}

}  // namespace morvane
