// BlockXorDispatch: dst[i] ^= src[i] over a run of bytes, for the base's
// CBC and CFB decryption, which combine each run of blocks with its
// ciphertext; one kernel per CPU level and the table the base chooses from
// (cipher/Dispatch.h). A kernel does all `n` bytes; the two runs do not
// overlap. Kernel files include this header too, so what it defines has
// internal linkage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/Dispatch.h"

namespace morvane {

using TBlockXor = void (*)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);

namespace {

// A word at a time, then the odd bytes: the portable kernel, and the end
// of a run that the wider ones leave.
inline void BlockXorPortable(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, dst + i, 8);
        std::memcpy(&b, src + i, 8);
        a ^= b;
        std::memcpy(dst + i, &a, 8);
    }
    for (; i < n; ++i) dst[i] ^= src[i];
}

}  // namespace

void BlockXorAvx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);  // BlockXorAvx2.cpp

constexpr TKernel<TBlockXor> BlockXorKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx2, BlockXorAvx2},
#endif
    {TCpuLevel::Portable, BlockXorPortable},
};

}  // namespace morvane
