// Keeping secrets out of reach of other processes.
#pragma once

#include <cstddef>

namespace morvane {

// Makes the process non-dumpable (no core file, and processes of the same
// user may no longer read its memory or open its files through /proc).
// Call it before any secret is read. Raises Exception when it fails.
void MakeUndumpable();

// Keeps the pages of a buffer that holds a secret out of swap, where the
// system allows it; failure is no error (best effort).
void LockMemory(const void* p, std::size_t n) noexcept;
void UnlockMemory(const void* p, std::size_t n) noexcept;

}  // namespace morvane
