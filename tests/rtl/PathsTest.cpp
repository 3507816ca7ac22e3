/*
 * Checks that names are expanded to absolute paths as text, and that two names are recognised as
 * one file either by their expanded form or by what they lead to on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rtl/Paths.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

TEST(Paths, ExpandsAgainstTheCurrentDirectoryWithoutFoldingCase) {
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::string in, out;
    };
    // An empty name means the current directory, and a '..' at the root stays there: /x/../../y
    // gives /y.
    const Case cases[] = {
        {"", cwd},
        {".", cwd},
        {"File.TXT", cwd + "/File.TXT"},
        {"a/./b/../c", cwd + "/a/c"},
        {"/a//b/", "/a/b"},
        {"/x/../../y", "/y"},
        {"/", "/"},
        {"/with blank/and  two", "/with blank/and  two"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandFileName(c.in), c.out) << '"' << c.in << '"';
}

TEST(Paths, SameFileByNameOrByIdentity) {
    TempDir dir;
    WriteFile(dir / "a", {1});
    WriteFile(dir / "b", {1});
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
    std::filesystem::create_symlink(dir / "a", dir / "soft");

    // Folder x does not exist, so the system cannot open the second name; only the expanded text
    // matches.
    EXPECT_TRUE(SameFile(dir / "a", dir / "./x/../a"));
    EXPECT_TRUE(SameFile(dir / "a", dir / "hard"));
    EXPECT_TRUE(SameFile(dir / "soft", dir / "a"));
    // With no file to compare, equal expanded names decide.
    EXPECT_TRUE(SameFile(dir / "missing", dir / "./missing"));
    EXPECT_FALSE(SameFile(dir / "a", dir / "b"));
    EXPECT_FALSE(SameFile(dir / "a", dir / "A"));
    EXPECT_FALSE(SameFile(dir / "a", dir / "missing"));
}

}  // namespace
}  // namespace morvane::test
