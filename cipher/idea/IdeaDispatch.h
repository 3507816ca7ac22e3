// IdeaDispatch: the IDEA kernels for runs of ECB blocks, one per CPU level,
// and the table TIDEA chooses from (cipher/Dispatch.h). Each takes the
// longest run from the start of `data` that its lanes cover, under the 52
// subkeys `keys` in order of use, and returns how many blocks it took; the
// portable one takes them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/Dispatch.h"

namespace morvane {

using TIdeaRun = std::size_t (*)(std::uint8_t* data, std::size_t count, const std::uint16_t* keys);

std::size_t IdeaBlocksPortable(std::uint8_t* data, std::size_t count, const std::uint16_t* keys);  // Idea.cpp
std::size_t IdeaBlocksAvx2(std::uint8_t* data, std::size_t count, const std::uint16_t* keys);      // IdeaAvx2.cpp
std::size_t IdeaBlocksAvx512(std::uint8_t* data, std::size_t count, const std::uint16_t* keys);    // IdeaAvx512.cpp

constexpr TKernel<TIdeaRun> IdeaKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx512, IdeaBlocksAvx512},
    {TCpuLevel::Avx2, IdeaBlocksAvx2},
#endif
    {TCpuLevel::Portable, IdeaBlocksPortable},
};

}  // namespace morvane
