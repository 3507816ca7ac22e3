// Blowfish over whole runs of blocks in vector registers, one lane per
// block, the S-box look-ups done by gathers; for TBlowFish's ECB runs and
// the decryption modes. The kernel lives in a file of its own compiled for
// AVX2 (BlowfishAvx2.cpp) and is called only where CpuLevel() allows; it
// exists where MORVANE_X86_KERNELS is defined. It takes the longest run
// from the start of `data` that its lanes cover, under the P-array `p` and
// the S-boxes `s`, and returns how many blocks it took.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

std::size_t BlowfishEncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256]);
std::size_t BlowfishDecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256]);

}  // namespace morvane
