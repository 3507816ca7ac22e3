// The kernel level switch: forcing is held below the detected level, the
// names round-trip, nullopt goes back to what the processor has, and
// MORVANE_CPU_LEVEL takes a level's name or nothing. (The command line's
// refusal of the variable is tests/cli/cpu_level_test.sh.)
#include <gtest/gtest.h>

#include <string>

#include "cipher/CpuLevel.h"
#include "cipher/CryptoErrors.h"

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

TEST(CpuLevel, TheEnvironmentNamesALevelOrNothing) {
    EXPECT_EQ(RequestedCpuLevel(nullptr), std::nullopt) << "unset";
    EXPECT_EQ(RequestedCpuLevel(""), std::nullopt) << "empty";
    for (const TCpuLevel level : Levels) EXPECT_EQ(RequestedCpuLevel(std::string(CpuLevelName(level)).c_str()), level);
}

TEST(CpuLevel, AnyOtherValueIsRefusedWithTheAcceptedNames) {
    for (const char* value : {"AVX2", "bogus", "avx2 ", "sse2", "avx-512", "0"}) {
        try {
            RequestedCpuLevel(value);
            ADD_FAILURE() << value << " was taken";
        } catch (const ECryptoError& e) {
            EXPECT_EQ(e.Message(), "MORVANE_CPU_LEVEL is \"" + std::string(value) +
                                       "\", which names no kernel level; it takes portable, avx2 or avx512");
        }
    }
}

}  // namespace
}  // namespace morvane::test
