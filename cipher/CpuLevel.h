// The SIMD levels the cipher kernels are built for, and which one runs.
//
// The product is baseline x86-64: each vector kernel lives in a file of its
// own, compiled with that level's target flags, and is called only when the
// processor (and the operating system, for the wider registers) has the
// level. Every kernel has a portable fallback; a cipher picks among its
// kernels through cipher/Dispatch.h. Tests and benchmarks can hold the
// level lower to exercise each path; so can the environment variable
// MORVANE_CPU_LEVEL (portable, avx2 or avx512).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane {

enum class TCpuLevel : std::uint8_t {
    Portable,  // plain C++, any processor
    Avx2,      // AVX2, BMI1 and BMI2
    Avx512,    // AVX-512 F, BW, VL and DQ
};

// The highest level this processor and operating system support.
TCpuLevel DetectedCpuLevel();

// The level the kernels use: the detected one, or a lower one when forced.
TCpuLevel CpuLevel();

// Holds CpuLevel() at `level` (nullopt: back to the detected level). A level
// above the detected one is refused with false and changes nothing.
bool ForceCpuLevel(std::optional<TCpuLevel> level);

std::string_view CpuLevelName(TCpuLevel level);
std::optional<TCpuLevel> CpuLevelFromName(std::string_view name);

}  // namespace morvane
