// BlowfishDispatch: the Blowfish kernels, one per CPU level, and the tables
// TBlowFish chooses from (cipher/Dispatch.h), all under the P-array `p` and
// the S-boxes `s`. The AVX2 level's are scalar code built for BMI1 and BMI2,
// which come with it (BlowfishAvx2.cpp); the portable ones are in
// Blowfish.cpp. The AVX-512 VBMI level runs 64 blocks a vector, its S-box
// lookups byte permutes over `planes`, the same S-boxes split into bytes
// (BlowfishAvx512Vbmi.cpp); an AVX-512 processor without VBMI runs the
// AVX2 level's.
//
// A run kernel, for ECB and the decryption modes, takes the longest run
// from the start of `data` that its lanes cover and returns how many blocks
// it took; the portable ones take them all. A chain kernel is the serial CBC
// or CFB encryption of `count` blocks in place with the chaining value in
// `reg`, as TCrypto::EncipherCBC and EncipherCFB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/Dispatch.h"

namespace morvane {

// planes[n][j][x] is byte j (0: the most significant) of S-box n's entry x.
using TBlowfishPlanes = const std::uint8_t (*)[4][256];

using TBlowfishRun = std::size_t (*)(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                     const std::uint32_t (*s)[256], TBlowfishPlanes planes);
using TBlowfishChain = void (*)(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                                const std::uint32_t (*s)[256]);

std::size_t BlowfishEncipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                     const std::uint32_t (*s)[256], TBlowfishPlanes planes);
std::size_t BlowfishDecipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                     const std::uint32_t (*s)[256], TBlowfishPlanes planes);
void BlowfishCBCPortable(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                         const std::uint32_t (*s)[256]);
void BlowfishCFBPortable(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                         const std::uint32_t (*s)[256]);

std::size_t BlowfishEncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256], TBlowfishPlanes planes);
std::size_t BlowfishDecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256], TBlowfishPlanes planes);
void BlowfishCBCAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     const std::uint32_t (*s)[256]);
void BlowfishCFBAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     const std::uint32_t (*s)[256]);

std::size_t BlowfishEncipherAvx512Vbmi(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                       const std::uint32_t (*s)[256], TBlowfishPlanes planes);
std::size_t BlowfishDecipherAvx512Vbmi(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                       const std::uint32_t (*s)[256], TBlowfishPlanes planes);

constexpr TKernel<TBlowfishRun> BlowfishEncipherKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx512Vbmi, BlowfishEncipherAvx512Vbmi},
    {TCpuLevel::Avx2, BlowfishEncipherAvx2},
#endif
    {TCpuLevel::Portable, BlowfishEncipherPortable},
};

constexpr TKernel<TBlowfishRun> BlowfishDecipherKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx512Vbmi, BlowfishDecipherAvx512Vbmi},
    {TCpuLevel::Avx2, BlowfishDecipherAvx2},
#endif
    {TCpuLevel::Portable, BlowfishDecipherPortable},
};

constexpr TKernel<TBlowfishChain> BlowfishCBCKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx2, BlowfishCBCAvx2},
#endif
    {TCpuLevel::Portable, BlowfishCBCPortable},
};

constexpr TKernel<TBlowfishChain> BlowfishCFBKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx2, BlowfishCFBAvx2},
#endif
    {TCpuLevel::Portable, BlowfishCFBPortable},
};

}  // namespace morvane
