/*
 * Limits how process memory can leave the process, through core dump settings and page locks.
 */
#include "platform/rtl/Hardening.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace morvane {

void MakeUndumpable() {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        throw Exception(std::string("Cannot protect the process memory: ") + std::strerror(errno));
}

void LockMemory(const void* p, std::size_t n) noexcept {
    if (n != 0) ::mlock(p, n);
}

// Locks do not nest and cover whole pages, so this also unlocks other buffers sharing those pages.
void UnlockMemory(const void* p, std::size_t n) noexcept {
    if (n != 0) ::munlock(p, n);
}

}  // namespace morvane
