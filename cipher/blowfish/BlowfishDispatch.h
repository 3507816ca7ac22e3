// Blowfish for processors with BMI1 and BMI2, chosen with the AVX2 level:
// runs of blocks for TBlowFish's ECB and the decryption modes, and the
// serial CBC and CFB encryption. The kernels live in a file of their own
// compiled for that level (BlowfishAvx2.cpp), exist where
// MORVANE_X86_KERNELS is defined and are called only where CpuLevel()
// allows. The run kernels take the longest run from the start of `data`
// that their lanes cover, under the P-array `p` and the S-boxes `s`, and
// return how many blocks they took.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

std::size_t BlowfishEncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256]);
std::size_t BlowfishDecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256]);

// Serial CBC and CFB encryption of `count` blocks in place with the
// chaining value in `reg`, as TCrypto::EncipherCBC and EncipherCFB.
void BlowfishCBCAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     const std::uint32_t (*s)[256]);
void BlowfishCFBAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     const std::uint32_t (*s)[256]);

}  // namespace morvane
