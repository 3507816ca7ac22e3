// The bitsliced DES kernels, one for each instruction-set level; each is
// built in a file of its own with that level's compiler flags and called
// only where CpuLevel() allows it (cipher/CpuLevel.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// The 16 x 48 round key bits of a DES key, each as a mask of 64 equal bits.
using TDesSliceKeys = std::uint64_t[16][48];

// `batches` whole batches of blocks at data, in place, encrypted or
// decrypted under keys. A batch is 64 blocks in the portable kernel, 256
// with AVX2 and 512 with AVX-512.
using TDesSliceKernel = void (*)(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);

void DesSlicePortable(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);
// Built only where MORVANE_X86_KERNELS is defined.
void DesSliceAvx2(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);
void DesSliceAvx512(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);

}  // namespace morvane
