// The published initial values of the Blowfish P-array and S-boxes.
#pragma once

#include <cstdint>

namespace morvane {

extern const std::uint32_t InitialPArray[18];
extern const std::uint32_t InitialSBoxes[4][256];  // S-box 0 first

}  // namespace morvane
