#include "platform/rtl/Random.h"

#include <ctime>

namespace morvane {

void TRandom::Randomize() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // Microseconds since midnight, modulo 2^32: two seedings a moment apart
    // differ.
    const std::uint32_t seconds = static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    RandSeed = seconds * 1000000u + static_cast<std::uint32_t>(now.tv_nsec / 1000);
}

}  // namespace morvane
