// DesDispatch: the bitsliced DES kernels, one for each CPU level, and the
// table TDES goes down, widest first (cipher/Dispatch.h). Each kernel is
// built in a file of its own with that level's compiler flags and called
// only where CpuLevel() allows it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/Dispatch.h"

namespace morvane {

// The 16 x 48 round key bits of a DES key, each as a mask of 64 equal bits.
using TDesSliceKeys = std::uint64_t[16][48];

// `batches` whole batches of blocks at data, in place, encrypted or
// decrypted under keys. A batch is 64 blocks in the portable kernel, 256
// with AVX2 and 512 with AVX-512.
using TDesSliceKernel = void (*)(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);

void DesSlicePortable(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);
void DesSliceAvx2(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);
void DesSliceAvx512(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt);

// A kernel, its batch, and where a run's end that fills no whole batch
// goes: through one batch filled up with zero blocks when it has at least
// PartialFrom blocks, to the level below when it has fewer, and past the
// lowest to the table rounds. On Zen 3 a batch of either the portable or
// the AVX2 kernel costs as much as 12 to 13 blocks of table rounds; the
// AVX-512 kernel leaves the ends that one AVX2 batch can take to that one.
struct TDesSliceLevel {
    TCpuLevel Level;
    TDesSliceKernel Run;
    std::size_t Blocks;
    std::size_t PartialFrom;
};

constexpr TDesSliceLevel DesSliceLevels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx512, DesSliceAvx512, 512, 257},
    {TCpuLevel::Avx2, DesSliceAvx2, 256, 13},
#endif
    {TCpuLevel::Portable, DesSlicePortable, 64, 13},
};

// The widest level's batch, the room a partial batch needs.
constexpr std::size_t DesMaxSliceBlocks = DesSliceLevels[0].Blocks;

}  // namespace morvane
