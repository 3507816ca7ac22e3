// How many generator values lie between two key-stream bytes of TCrypt.
#pragma once

#include <cstdint>

namespace morvane {

enum TSecurityLevel : std::uint8_t { slLow, slMedium, slHigh };

}  // namespace morvane
