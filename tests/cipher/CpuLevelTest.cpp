// The kernel level switch: the detected level is what the kernel reports
// the processor has, forcing is held below it, the names round-trip,
// nullopt goes back to the detected level, and MORVANE_CPU_LEVEL takes a
// level's name or nothing. (The command line's
// refusal of the variable is tests/cli/cpu_level_test.sh.)
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "cipher/CpuLevel.h"
#include "cipher/CryptoErrors.h"

namespace morvane::test {
namespace {

TEST(CpuLevel, NamesRoundTrip) {
    for (const TCpuLevel level : CpuLevels) EXPECT_EQ(CpuLevelFromName(CpuLevelName(level)), level);
    EXPECT_EQ(CpuLevelName(TCpuLevel::Avx2), "avx2");
    EXPECT_EQ(CpuLevelFromName("AVX2"), std::nullopt) << "names are lower case";
    EXPECT_EQ(CpuLevelFromName(""), std::nullopt);
    EXPECT_EQ(CpuLevelFromName("sse2"), std::nullopt);
}

TEST(CpuLevel, ForcingStaysAtOrBelowTheDetectedLevel) {
    const TCpuLevel detected = DetectedCpuLevel();
    for (const TCpuLevel level : CpuLevels) {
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

// The detected level against the flags the kernel reports, which it clears
// for what the operating system does not save: a level too high runs
// instructions the processor lacks.
TEST(CpuLevel, TheDetectedLevelIsTheHighestTheKernelReports) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
    std::istringstream words(line.substr(line.find(':') + 1));
    const std::set<std::string> flags{std::istream_iterator<std::string>(words), {}};
    auto has = [&flags](std::initializer_list<const char*> names) {
        return std::all_of(names.begin(), names.end(), [&flags](const char* n) { return flags.contains(n); });
    };
    // Each level also runs the kernels of the ones below it.
    TCpuLevel expected = TCpuLevel::Portable;
    if (has({"avx2", "bmi1", "bmi2"})) expected = TCpuLevel::Avx2;
    if (expected == TCpuLevel::Avx2 && has({"avx512f", "avx512bw", "avx512vl", "avx512dq"}))
        expected = has({"avx512vbmi"}) ? TCpuLevel::Avx512Vbmi : TCpuLevel::Avx512;
    EXPECT_EQ(CpuLevelName(DetectedCpuLevel()), CpuLevelName(expected)) << line;
}

TEST(CpuLevel, TheEnvironmentNamesALevelOrNothing) {
    EXPECT_EQ(RequestedCpuLevel(nullptr), std::nullopt) << "unset";
    EXPECT_EQ(RequestedCpuLevel(""), std::nullopt) << "empty";
    for (const TCpuLevel level : CpuLevels)
        EXPECT_EQ(RequestedCpuLevel(std::string(CpuLevelName(level)).c_str()), level);
}

TEST(CpuLevel, AnyOtherValueIsRefusedWithTheAcceptedNames) {
    for (const char* value : {"AVX2", "bogus", "avx2 ", "sse2", "avx-512", "0"}) {
        try {
            RequestedCpuLevel(value);
            ADD_FAILURE() << value << " was taken";
        } catch (const ECryptoError& e) {
            EXPECT_EQ(e.Message(),
                      "MORVANE_CPU_LEVEL is \"" + std::string(value) +
                          "\", which names no kernel level; it takes portable, avx2, avx512 or avx512vbmi");
        }
    }
}

}  // namespace
}  // namespace morvane::test
