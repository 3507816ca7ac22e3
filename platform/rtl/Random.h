// The run time's pseudo-random generator: a 32-bit state stepped as
// state * 134775813 + 1 (mod 2^32). A draw below `range` is the high 32 bits
// of state * range, so Random(256) is the top 8 bits of the state.
//
// Each user owns its generator; there is no process-wide state.
#pragma once

#include <cstdint>

namespace morvane {

class TRandom {
public:
    static constexpr std::uint32_t Multiplier = 134775813u;
    static constexpr std::uint32_t Increment = 1u;

    explicit TRandom(std::uint32_t seed = 0) : RandSeed(seed) {}

    // Seeds the state from the time of day.
    void Randomize();

    std::uint32_t Random(std::uint32_t range) {
        RandSeed = RandSeed * Multiplier + Increment;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandSeed) * range) >> 32);
    }

    std::uint32_t RandSeed;
};

}  // namespace morvane
