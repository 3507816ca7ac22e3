// Rc4Dispatch: the RC4 generator eight steps at a time, for TRC4's data
// pass, and the table it chooses from (cipher/Dispatch.h). The x86-64
// assembly one (Rc4X86.cpp) needs nothing beyond baseline x86-64 and exists
// where MORVANE_X86_KERNELS is defined; it is listed at the first level
// above portable, so that a level held at portable keeps the plain loop
// (Rc4.cpp), the one other processors run.
//
// The state is 256 words, each below 256; x is the index of the next step
// and a multiple of 8, sx = S[x], and y the generator's j. A kernel
// combines `blocks` runs of eight bytes from `in` with the key stream into
// `out` (which may be `in`) and leaves x, y and sx ready for the step after.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/Dispatch.h"

namespace morvane {

using TRc4Blocks = void (*)(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y, std::uint32_t& sx,
                            const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

void Rc4BlocksPortable(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y, std::uint32_t& sx, const std::uint8_t* in,
                       std::uint8_t* out, std::size_t blocks);
void Rc4BlocksX86(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y, std::uint32_t& sx, const std::uint8_t* in,
                  std::uint8_t* out, std::size_t blocks);

constexpr TKernel<TRc4Blocks> Rc4Kernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx2, Rc4BlocksX86},
#endif
    {TCpuLevel::Portable, Rc4BlocksPortable},
};

}  // namespace morvane
