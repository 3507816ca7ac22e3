// Holding the kernels at one CPU level for a test: each level the processor
// has is forced in turn, and a level it lacks is skipped with a reason.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cipher/CpuLevel.h"

namespace morvane::test {

// Holds the kernels at one level for a test, and lets them go afterwards.
class AtLevel {
public:
    // False (and nothing forced) where the processor lacks the level.
    bool Force(TCpuLevel level) { return ForceCpuLevel(level); }
    ~AtLevel() { ForceCpuLevel(std::nullopt); }
};

inline std::string Skipped(TCpuLevel level) {
    return "this processor (or its operating system) lacks " + std::string(CpuLevelName(level)) +
           "; detected: " + std::string(CpuLevelName(DetectedCpuLevel()));
}

// A test run at the level it is given, or skipped.
class LevelTest : public ::testing::TestWithParam<TCpuLevel> {
protected:
    void SetUp() override {
        if (!level.Force(GetParam())) GTEST_SKIP() << Skipped(GetParam());
    }

    AtLevel level;
};

// A level's name, for a test's.
inline std::string LevelName(const ::testing::TestParamInfo<TCpuLevel>& info) {
    return std::string(CpuLevelName(info.param));
}

}  // namespace morvane::test
