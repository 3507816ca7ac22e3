/*
 * Pins the generator's exact sequence, its state step and its scaling to a range.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Random.h"

namespace morvane::test {
namespace {

TEST(Random, DrawsFromStateZeroAreTheRunTimes) {
    TRandom random(0);
    // State 0 steps to 1, and 1 * 256 >> 32 is 0; the next state, 134775814, gives 8.
    const std::uint32_t expected[] = {0, 8, 220, 51, 69, 171};
    for (std::uint32_t e : expected) EXPECT_EQ(random.Random(256), e);
}

TEST(Random, DrawIsTheHighPartOfStateTimesRange) {
    TRandom random(0x12345678u);
    const std::uint32_t next = 0x12345678u * 134775813u + 1u;
    EXPECT_EQ(random.Random(93), static_cast<std::uint32_t>((std::uint64_t{next} * 93) >> 32));
    EXPECT_EQ(random.RandSeed, next);
}

}  // namespace
}  // namespace morvane::test
