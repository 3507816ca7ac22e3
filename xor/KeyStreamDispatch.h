// KeyStreamDispatch: the kernels that XOR data with the key stream, one per
// CPU level, and the table TXorKeyStream chooses from (cipher/Dispatch.h).
// Each starts from the byte whose generator state and password index are
// given, takes the longest run from the start of `data` that it covers,
// leaves the state and index at the byte after it and returns its length;
// the portable one takes it all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/Dispatch.h"
#include "xor/KeyStream.h"

namespace morvane {

using TKeyStreamRun = std::size_t (*)(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index,
                                      std::uint8_t* data, std::size_t count);

// KeyStream.cpp: Lanes bytes from each state, through the rows.
std::size_t KeyStreamPortable(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index,
                              std::uint8_t* data, std::size_t count);
// KeyStreamAvx2.cpp and KeyStreamAvx512.cpp: runs of Span bytes.
std::size_t KeyStreamAvx2(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index, std::uint8_t* data,
                          std::size_t count);
std::size_t KeyStreamAvx512(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index,
                            std::uint8_t* data, std::size_t count);

constexpr TKernel<TKeyStreamRun> KeyStreamKernels[] = {
#if defined(MORVANE_X86_KERNELS)
    {TCpuLevel::Avx512, KeyStreamAvx512},
    {TCpuLevel::Avx2, KeyStreamAvx2},
#endif
    {TCpuLevel::Portable, KeyStreamPortable},
};

}  // namespace morvane
