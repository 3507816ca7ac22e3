// A receiver of bytes as a pass produces them, piece by piece, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace morvane {

using TByteSink = std::function<void(const std::uint8_t* data, std::size_t count)>;

}  // namespace morvane
