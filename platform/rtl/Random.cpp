#include "platform/rtl/Random.h"

#include <ctime>

namespace morvane {

void TRandom::Randomize() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    ::localtime_r(&now.tv_sec, &local);
    // Milliseconds since midnight.
    const std::uint32_t seconds = static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    RandSeed = seconds * 1000u + static_cast<std::uint32_t>(now.tv_nsec / 1000000);
}

}  // namespace morvane
