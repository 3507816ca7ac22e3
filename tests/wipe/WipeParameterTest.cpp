/*
 * Checks how ParseWipeParameter splits a text into a path and a verify percentage, and that it
 * throws EWipeParameterError for texts it cannot split that way.
 */
#include "wipe/WipeParameter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(ParseWipeParameter, PathIsEverythingBeforeTheLastSuffix) {
    struct Case {
        std::string text;
        std::string path;
        unsigned percent;
    };
    // Only the last suffix is cut off: "/data/C12/x/C1/C7" gives "/data/C12/x/C1" and 7. Leading
    // zeros do not count.
    const std::vector<Case> cases = {
        {"/home/ann/plan.txt/C100", "/home/ann/plan.txt", 100},
        {"plan.txt/C0", "plan.txt", 0},
        {"/data/a b; $(x)/C50", "/data/a b; $(x)", 50},
        {"/data/C12/x/C1/C7", "/data/C12/x/C1", 7},
        {"x/C0000000000100", "x", 100},
        {"/C100/C100", "/C100", 100},
    };
    for (const auto& c : cases) {
        const TWipeRequest r = ParseWipeParameter(c.text);
        EXPECT_EQ(r.Path, c.path) << c.text;
        EXPECT_EQ(r.VerifyPercent, c.percent) << c.text;
    }
}

TEST(ParseWipeParameter, RefusesWhatNamesNoFileSafely) {
    // "/C100" would leave an empty path, 101 is above the limit, and the long number overflows 64
    // bits.
    for (const std::string text : {"", "plan.txt", "plan.txt/C", "plan.txt/c100", "plan.txt/C10x", "plan.txt /C100 ",
                                   "100", "/C100", "C100", "x/C101", "x/C99999999999999999999999"}) {
        EXPECT_THROW(ParseWipeParameter(text), EWipeParameterError) << text;
    }
}

}  // namespace
}  // namespace morvane
