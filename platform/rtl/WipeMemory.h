// Clears memory that held a secret in a way the optimiser cannot drop.
#pragma once

#include <cstddef>

namespace morvane {

inline void WipeMemory(void* p, std::size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0;
}

}  // namespace morvane
