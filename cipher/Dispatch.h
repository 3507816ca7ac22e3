// Dispatch: how a cipher chooses its kernel for the running CPU level.
//
// A cipher lists the kernels of one operation in a table (its *Dispatch.h),
// an array of entries that each name the TCpuLevel the kernel is built for
// (a member Level) and the kernel (Run). The entries go widest level first
// and the last one is the portable kernel, so there is always one to run;
// the x86-64 entries exist where MORVANE_X86_KERNELS is defined, as their
// files are built only there. A new kernel is one entry in its table and
// its file in cipher/CMakeLists.txt (with the level's target flags); a new
// level is one in TCpuLevel, its name and its detection (cipher/CpuLevel.*)
// and its flags in cipher/CMakeLists.txt, then entries where it has kernels.
//
// Widest<Table>() is the widest kernel the running level allows, for a
// kernel that takes a whole run. RunBlocks<Table>() sends a run of blocks
// down the kernels the level allows, widest first: each takes the blocks
// it covers from the front (whole vectors, say) and returns how many, and
// the next takes the rest, down to the portable one, which takes all that
// is left. Runnable<Table>() gives those entries themselves, for a cipher
// that goes down its levels its own way (DES, whose levels also take a
// last, partial batch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cipher/CpuLevel.h"

namespace morvane {

template <class F>
struct TKernel {
    TCpuLevel Level;
    F Run;
};

template <class Entry, std::size_t N>
constexpr bool WidestFirst(const Entry (&table)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (table[i - 1].Level <= table[i].Level) return false;
    return table[N - 1].Level == TCpuLevel::Portable;
}

// The entries of Table the running level allows, widest first.
template <const auto& Table>
auto Runnable() {
    static_assert(WidestFirst(Table), "a kernel table lists its levels widest first and ends with the portable one");
    const TCpuLevel level = CpuLevel();
    std::size_t first = 0;
    while (Table[first].Level > level) ++first;
    return std::span(Table).subspan(first);
}

template <const auto& Table>
const auto& Widest() {
    return Runnable<Table>().front();
}

// `count` blocks of BlockBytes at `data`, each kernel called as
// Run(data, count, args...) on what the wider ones left.
template <const auto& Table, std::size_t BlockBytes = 8, class... Args>
void RunBlocks(std::uint8_t* data, std::size_t count, const Args&... args) {
    for (const auto& kernel : Runnable<Table>()) {
        const std::size_t done = kernel.Run(data, count, args...);
        data += BlockBytes * done;
        count -= done;
    }
}

}  // namespace morvane
