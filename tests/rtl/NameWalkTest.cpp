// The walk resolves a path's links as the kernel does, and refuses another
// user's link in a shared sticky folder wherever it stands on the way: for
// outputs and sources alike.
#include "platform/rtl/NameWalk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"
#include "support/Nobody.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

namespace fs = std::filesystem;

TEST(NameWalk, ResolvesLinksAsTheKernelDoes) {
    TempDir dir;
    const std::string d = dir.Path();
    fs::create_directories(d + "/real/sub");
    fs::create_directory_symlink("real", d + "/rel");
    fs::create_directory_symlink(d + "/real/sub", d + "/abs");
    fs::create_symlink("../file", d + "/real/sub/up");
    EXPECT_EQ(WalkPath(d + "/rel/sub").Path, d + "/real/sub");
    EXPECT_EQ(WalkPath(d + "/abs/up").Path, d + "/real/file") << "a relative target counts from its link's folder";
    EXPECT_EQ(WalkPath(d + "/abs/../x").Path, d + "/real/x") << "'..' after a link is the real folder's parent";
    EXPECT_EQ(WalkPath(d + "/rel/missing/more").Path, d + "/real/missing/more");

    fs::create_symlink("loop2", d + "/loop1");
    fs::create_symlink("loop1", d + "/loop2");
    try {
        WalkLinks(d + "/loop1");
        FAIL() << "a loop was resolved";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 3);
    }

    // A descriptor's link in /proc that names a pipe is the kernel's to follow.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const TWalkedPath walk = WalkPath("/dev/fd/" + std::to_string(pipe[0]));
    EXPECT_TRUE(walk.KernelLink) << walk.Path;
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// shared/work -> a folder elsewhere, planted by nobody in a sticky folder
// that everybody may write, as /tmp: neither an output nor a source may go
// through it, though it is not the last component.
TEST(NameWalk, AnotherUsersLinkAnywhereOnTheWayIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to nobody needs root";
    TempDir dir;
    const std::string shared = MakeSharedFolder(dir / "shared");
    const std::string victim = dir / "victim";
    fs::create_directory(victim);
    WriteFile(victim + "/secret", {1, 2, 3});
    fs::create_directory_symlink(victim, shared + "/work");
    ASSERT_EQ(::lchown((shared + "/work").c_str(), NobodyUid, NobodyGid), 0);
    fs::create_symlink(shared + "/work/secret", dir / "mine");  // a chain through it

    for (const std::string& path : {shared + "/work/out", dir / "mine"}) {
        SCOPED_TRACE(path);
        try {
            TSafeOutput out(path);
            ADD_FAILURE() << "an output went through nobody's link";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 5);
        }
    }
    for (const std::string& path : {shared + "/work/secret", dir / "mine"}) {
        SCOPED_TRACE(path);
        TUntypedFile source;
        try {
            source.ResetSource(path, true);
            ADD_FAILURE() << "a source was read through nobody's link";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 5);
        }
        EXPECT_EQ(TUntypedFile::TrySource(path, true), 5);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(victim), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadFile(victim + "/secret"), (Bytes{1, 2, 3}));

    // This user's own link there is followed, and so is nobody's in a folder that is not sticky.
    fs::create_directory_symlink(victim, shared + "/own");
    EXPECT_EQ(WalkLinks(shared + "/own/secret").Path, victim + "/secret");
    fs::create_directory_symlink(victim, dir / "nobodys");
    ASSERT_EQ(::lchown((dir / "nobodys").c_str(), NobodyUid, NobodyGid), 0);
    EXPECT_EQ(WalkLinks(dir / "nobodys/secret").Path, victim + "/secret");
}

}  // namespace
}  // namespace morvane::test
