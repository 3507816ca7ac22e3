// Rc5Dispatch: the RC5-32 kernels for runs of ECB blocks, one per CPU level
// and direction, and the tables TRC5 chooses from (cipher/Dispatch.h). Each
// takes the longest run from the start of `data` that its lanes cover, runs
// it under the key table `s` for `rounds` rounds and returns how many blocks
// it took; the portable ones take them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/Dispatch.h"

namespace morvane {

using TRc5Run = std::size_t (*)(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);

// Rc5.cpp: four blocks side by side, then one by one.
std::size_t Rc5EncipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
std::size_t Rc5DecipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
// Rc5Avx2.cpp and Rc5Avx512.cpp.
std::size_t Rc5EncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
std::size_t Rc5DecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
std::size_t Rc5EncipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
std::size_t Rc5DecipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);

constexpr TKernel<TRc5Run> Rc5EncipherKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx512, Rc5EncipherAvx512},
    {TCpuLevel::Avx2, Rc5EncipherAvx2},
#endif
    {TCpuLevel::Portable, Rc5EncipherPortable},
};

constexpr TKernel<TRc5Run> Rc5DecipherKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx512, Rc5DecipherAvx512},
    {TCpuLevel::Avx2, Rc5DecipherAvx2},
#endif
    {TCpuLevel::Portable, Rc5DecipherPortable},
};

}  // namespace morvane
