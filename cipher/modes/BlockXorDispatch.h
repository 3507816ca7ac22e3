// dst[i] ^= src[i] over a run of bytes in AVX2, for the base's CBC and CFB
// decryption, which combine each run of blocks with its ciphertext. It
// lives in its own file compiled for AVX2 (XorAvx2.cpp), exists where
// MORVANE_X86_KERNELS is defined and is called only where CpuLevel()
// allows. It takes whole 64-byte pieces from the start and returns how
// many bytes it did; the two runs do not overlap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

std::size_t XorIntoAvx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);

}  // namespace morvane
