#include "cipher/CpuLevel.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "cipher/CryptoErrors.h"

namespace morvane {

namespace {

TCpuLevel Detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // libgcc also checks that the operating system saves the wider registers.
    // A level runs the kernels of the levels below it too (the ends of its
    // runs, the kernels it has none of): it needs their features as well,
    // which a virtual machine may hide one by one.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("bmi2"))
        return TCpuLevel::Portable;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512dq"))
        return __builtin_cpu_supports("avx512vbmi") ? TCpuLevel::Avx512Vbmi : TCpuLevel::Avx512;
    return TCpuLevel::Avx2;
#endif
    return TCpuLevel::Portable;
}

// Function-local, so that static initialisers of other files may ask too.
std::atomic<TCpuLevel>& Active() {
    // A refused value leaves it uninitialised: every later call refuses it too.
    static std::atomic<TCpuLevel> active{[] {
        const auto level = RequestedCpuLevel(std::getenv("MORVANE_CPU_LEVEL"));
        return level && *level < DetectedCpuLevel() ? *level : DetectedCpuLevel();
    }()};
    return active;
}

}  // namespace

TCpuLevel DetectedCpuLevel() {
    static const TCpuLevel detected = Detect();
    return detected;
}

TCpuLevel CpuLevel() { return Active().load(std::memory_order_relaxed); }

bool ForceCpuLevel(std::optional<TCpuLevel> level) {
    if (level && *level > DetectedCpuLevel()) return false;
    Active().store(level.value_or(DetectedCpuLevel()), std::memory_order_relaxed);
    return true;
}

std::string_view CpuLevelName(TCpuLevel level) {
    switch (level) {
        case TCpuLevel::Portable: return "portable";
        case TCpuLevel::Avx2: return "avx2";
        case TCpuLevel::Avx512: return "avx512";
        case TCpuLevel::Avx512Vbmi: return "avx512vbmi";
    }
    return "portable";
}

std::optional<TCpuLevel> CpuLevelFromName(std::string_view name) {
    for (TCpuLevel level : CpuLevels)
        if (name == CpuLevelName(level)) return level;
    return std::nullopt;
}

std::optional<TCpuLevel> RequestedCpuLevel(const char* value) {
    if (value == nullptr || *value == '\0') return std::nullopt;
    if (const auto level = CpuLevelFromName(value)) return level;
    std::string names;
    for (TCpuLevel level : CpuLevels) {
        if (!names.empty()) names += level == CpuLevels[std::size(CpuLevels) - 1] ? " or " : ", ";
        names += CpuLevelName(level);
    }
    throw ECryptoError("MORVANE_CPU_LEVEL is \"" + std::string(value) + "\", which names no kernel level; it takes " +
                       names);
}

}  // namespace morvane
