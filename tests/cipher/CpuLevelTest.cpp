// The kernel level switch: forcing is held below the detected level, the
// names round-trip, and nullopt goes back to what the processor has.
#include <gtest/gtest.h>

#include <string>

#include "cipher/CpuLevel.h"

namespace morvane::test {
namespace {

constexpr TCpuLevel Levels[] = {TCpuLevel::Portable, TCpuLevel::Avx2, TCpuLevel::Avx512};

TEST(CpuLevel, NamesRoundTrip) {
    for (const TCpuLevel level : Levels) EXPECT_EQ(CpuLevelFromName(CpuLevelName(level)), level);
    EXPECT_EQ(CpuLevelName(TCpuLevel::Avx2), "avx2");
    EXPECT_EQ(CpuLevelFromName("AVX2"), std::nullopt) << "names are lower case";
    EXPECT_EQ(CpuLevelFromName(""), std::nullopt);
    EXPECT_EQ(CpuLevelFromName("sse2"), std::nullopt);
}

TEST(CpuLevel, ForcingStaysAtOrBelowTheDetectedLevel) {
    const TCpuLevel detected = DetectedCpuLevel();
    for (const TCpuLevel level : Levels) {
        SCOPED_TRACE(std::string(CpuLevelName(level)));
        ASSERT_TRUE(ForceCpuLevel(TCpuLevel::Portable));
        if (level <= detected) {
            EXPECT_TRUE(ForceCpuLevel(level));
            EXPECT_EQ(CpuLevel(), level);
        } else {
            EXPECT_FALSE(ForceCpuLevel(level)) << "the processor lacks it";
            EXPECT_EQ(CpuLevel(), TCpuLevel::Portable) << "a refused level changes nothing";
        }
    }
    EXPECT_TRUE(ForceCpuLevel(std::nullopt));
    EXPECT_EQ(CpuLevel(), detected);
}

}  // namespace
}  // namespace morvane::test
