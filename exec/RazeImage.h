// The bytes of the built wiper program, generated at build time.
#pragma once

#include <cstddef>

namespace morvane {

extern const unsigned char RazeImage[];
extern const std::size_t RazeImageSize;

}  // namespace morvane
