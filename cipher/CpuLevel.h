// The SIMD levels the cipher kernels are built for, and which one runs.
//
// The product is baseline x86-64: each vector kernel lives in a file of its
// own, compiled with that level's target flags, and is called only when the
// processor (and the operating system, for the wider registers) has the
// level. Every kernel has a portable fallback; a cipher picks among its
// kernels through cipher/Dispatch.h. Tests and benchmarks can hold the
// level lower to exercise each path; so can the environment variable
// MORVANE_CPU_LEVEL (portable, avx2, avx512 or avx512vbmi; a level above
// the detected one runs the detected one, and any other value is refused).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane {

enum class TCpuLevel : std::uint8_t {
    Portable,    // plain C++, any processor
    Avx2,        // AVX2, BMI1 and BMI2
    Avx512,      // those and AVX-512 F, BW, VL and DQ
    Avx512Vbmi,  // those and VBMI (byte permutes across a whole register)
};

// Every level, lowest first.
inline constexpr TCpuLevel CpuLevels[] = {TCpuLevel::Portable, TCpuLevel::Avx2, TCpuLevel::Avx512,
                                          TCpuLevel::Avx512Vbmi};

// The highest level this processor and operating system support.
TCpuLevel DetectedCpuLevel();

// The level the kernels use: the detected one, or a lower one when forced.
// Raises ECryptoError while MORVANE_CPU_LEVEL names no level.
TCpuLevel CpuLevel();

// Holds CpuLevel() at `level` (nullopt: back to the detected level). A level
// above the detected one is refused with false and changes nothing.
bool ForceCpuLevel(std::optional<TCpuLevel> level);

std::string_view CpuLevelName(TCpuLevel level);
std::optional<TCpuLevel> CpuLevelFromName(std::string_view name);

// The level a value of MORVANE_CPU_LEVEL asks for: none when it is unset
// (null) or empty. Any value that names no level raises ECryptoError with
// the accepted names: a misspelt one (AVX2) would otherwise run other
// kernels than the caller believes.
std::optional<TCpuLevel> RequestedCpuLevel(const char* value);

}  // namespace morvane
