#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeOutput.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

void Produce(const std::string& path, const Bytes& data) {
    TSafeOutput out(path);
    out.Write(data.data(), data.size());
    out.Commit();
}

TEST(SafeOutput, ReplacesOnlyWhenCommitted) {
    TempDir dir;
    WriteFile(dir / "out", {1, 2, 3});
    {
        TSafeOutput out(dir / "out");
        out.Write("abc", 3);
        EXPECT_EQ(ReadFile(dir / "out"), (Bytes{1, 2, 3})) << "visible before Commit";
    }
    EXPECT_EQ(ReadFile(dir / "out"), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out"}) << "temporary file left behind";

    Produce(dir / "out", {9});
    EXPECT_EQ(ReadFile(dir / "out"), Bytes{9});
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out"});
}

TEST(SafeOutput, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    WriteFile(dir / "private", {1});
    ::chmod((dir / "private").c_str(), 0640);
    Produce(dir / "private", {2});
    EXPECT_EQ(ModeOf(dir / "private"), 0640u);

    const mode_t mask = ::umask(022);
    Produce(dir / "new", {2});
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir / "new"), 0644u);
}

TEST(SafeOutput, ReplacesASymbolicLinksTarget) {
    TempDir dir;
    WriteFile(dir / "target", {1});
    std::filesystem::create_symlink("target", dir / "link");
    Produce(dir / "link", {7, 7});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFile(dir / "target"), (Bytes{7, 7}));

    std::filesystem::create_symlink("later", dir / "dangling");
    Produce(dir / "dangling", {5});
    EXPECT_EQ(ReadFile(dir / "later"), Bytes{5});
}

TEST(SafeOutput, WritesDevicesDirectly) {
    Produce("/dev/null", {1, 2, 3});
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(SafeOutput, FullDiskIsDiskFull) {
    try {
        TSafeOutput out("/dev/full");
        out.Write("x", 1);
        FAIL() << "a write to /dev/full succeeded";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 101);
        EXPECT_EQ(e.Message(), "Disk full");
    }
}

TEST(SafeOutput, FileSizeLimitIsDiskFullAndLeavesNothing) {
    TempDir dir;
    WriteFile(dir / "out", {1});
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TSafeOutput out(dir / "out");
            const Bytes data(5000, 1);
            out.Write(data.data(), data.size());
            out.Commit();
        } catch (const EInOutError& e) {
            ::_exit(e.ErrorCode() == 101 ? 0 : 2);
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadFile(dir / "out"), Bytes{1});
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out"});
}

TEST(SafeOutput, AnUnwritableFolderIsTheCreationFailure) {
    TempDir dir;
    WriteFile(dir / "file", {1});
    try {
        TSafeOutput out(dir / "file/out");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 3);
    }
}

}  // namespace
}  // namespace morvane::test
