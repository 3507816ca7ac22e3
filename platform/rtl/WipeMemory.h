// Clears memory that held a secret in a way the optimiser cannot drop.
#pragma once

#include <string.h>

#include <cstddef>
#include <string>

namespace morvane {

// explicit_bzero: glibc's clear that no optimiser drops, at memset's speed
// (a volatile byte loop took 10 us for a key stream's 35 KB of tables).
// An empty buffer may have no storage at all, and explicit_bzero takes no
// null pointer.
inline void WipeMemory(void* p, std::size_t n) {
    if (n != 0) ::explicit_bzero(p, n);
}

// Overwrites a secret held in a string, all of its storage (an earlier,
// longer value may lie past the end), then empties it.
inline void WipeString(std::string& s) {
    s.resize(s.capacity());
    WipeMemory(s.data(), s.size());
    s.clear();
}

}  // namespace morvane
