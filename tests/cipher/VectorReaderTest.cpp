// The reader of the vector files stays within each line, whatever the line holds.
#include <gtest/gtest.h>

#include "support/Vectors.h"

namespace morvane::test {
namespace {

TEST(VectorReader, ReadsAFlatObjectAndRefusesATruncatedOne) {
    const Vector v = TVectorLine(R"({"key_hex": "0a\"b", "rounds": 12, "iv": null, "list": ["x"]})", 7).Parse();
    EXPECT_EQ(v["key_hex"], "0a\"b");
    EXPECT_EQ(v["rounds"], "12");
    EXPECT_TRUE(v.Has("iv"));
    EXPECT_EQ(v["iv"], "");
    EXPECT_EQ(v.line, 7u);

    for (const char* bad :
         {"", "{", R"({"key)", R"({"key": "abc)", R"({"key": 12)", R"({"key": ["a")", R"({"k\)", R"("key": 1})"})
        EXPECT_THROW(TVectorLine(bad, 1).Parse(), std::runtime_error) << bad;
}

}  // namespace
}  // namespace morvane::test
