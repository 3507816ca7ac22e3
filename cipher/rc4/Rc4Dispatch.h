// The RC4 generator eight steps at a time in x86-64 assembly, for TRC4's
// data pass. It exists where MORVANE_X86_KERNELS is defined (Rc4X86.cpp)
// and needs nothing beyond baseline x86-64.
//
// The state is 256 words, each below 256; x is the index of the next step
// and a multiple of 8, sx = S[x], and y the generator's j. It combines
// `blocks` runs of eight bytes from `in` with the key stream into `out`
// (which may be `in`) and leaves x, y and sx ready for the step after.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

void Rc4BlocksX86(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y, std::uint32_t& sx, const std::uint8_t* in,
                  std::uint8_t* out, std::size_t blocks);

}  // namespace morvane
