#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PendingTemporaries.h"
#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/TemporaryNames.h"
#include "support/Bindfs.h"
#include "support/Nobody.h"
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
    EXPECT_EQ(ModeOf(dir / "new"), 0644u);

    // A new output made from a source takes the source's bits, less the
    // umask; a replaced one keeps its own.
    auto fromSource = [&dir](const std::string& output, mode_t sourceMode) {
        WriteFile(dir / "source", {3});
        ::chmod((dir / "source").c_str(), sourceMode);
        const int fd = ::open((dir / "source").c_str(), O_RDONLY);
        TSafeOutput out(dir / output);
        out.KeepModeOf(fd);
        out.Write("x", 1);
        out.Commit();
        ::close(fd);
        return ModeOf(dir / output);
    };
    EXPECT_EQ(fromSource("secret", 0600), 0600u);
    EXPECT_EQ(fromSource("tool", 0777), 0755u);
    EXPECT_EQ(fromSource("private", 0604), 0640u);
    ::umask(mask);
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

// Every name in `folder` and every descriptor of this process: what another
// user could try to open while an output is being written.
std::vector<std::string> Reachable(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(folder)) paths.push_back(e.path().string());
    const std::string fds = "/proc/" + std::to_string(::getpid()) + "/fd";
    for (const auto& e : std::filesystem::directory_iterator(fds)) paths.push_back(e.path().string());
    return paths;
}

// Starts a child that writes "the plan" to a TSafeOutput of `path` (with the
// pending temporaries' handler for `signal`, if any) and waits, and returns
// once it has written.
pid_t StartWriter(const std::string& path, int signal) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        if (signal != 0) {
            struct sigaction action = {};
            action.sa_handler = RemoveTemporariesAndReraise;
            ::sigaction(signal, &action, nullptr);
        }
        TSafeOutput out(path);
        out.Write("the plan", 8);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    char c = 0;
    const bool wrote = child > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    return wrote ? child : -1;
}

// An output in a folder that others may read: while it is written it has no
// name, not even in the process's descriptors can nobody open it, and only
// then does it take its mode.
TEST(SafeOutput, WhileWrittenTheOutputHasNoNameAndNobodyCanOpenIt) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const mode_t mask = ::umask(022);
    {
        TSafeOutput out(dir / "plain.txt");
        out.Write("the plan", 8);
        EXPECT_TRUE(dir.List().empty()) << "a name appeared before Commit";
        if (test::NobodyReason().empty()) {
            EXPECT_EQ(test::OpenedByNobody(Reachable(dir.Path())), 0);
        }
        out.Commit();
    }
    ::umask(mask);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(ModeOf(dir / "plain.txt"), 0644u);
}

// On a file system without unnamed files a named temporary stands in: mode
// 0600 while it is written, and gone when its writer is ended by a signal.
TEST(SafeOutput, WithoutUnnamedFilesTheTemporaryIsPrivateAndGoesOnSignals) {
    TempDir dir;
    const test::TBindfs fuse(dir / "folder", dir / "mnt");
    if (!fuse.Mounted()) GTEST_SKIP() << "no file system without O_TMPFILE: " << fuse.Reason();
    const std::string point = dir / "mnt";
    ::chmod(point.c_str(), 0755);
    {
        TSafeOutput out(point + "/plain.txt");
        out.Write("the plan", 8);
        const auto names = std::filesystem::directory_iterator(point);
        ASSERT_NE(names, std::filesystem::directory_iterator());
        const std::string temp = names->path().string();
        EXPECT_EQ(ModeOf(temp), 0600u) << temp;
        EXPECT_EQ(test::OpenedByNobody({temp}), 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(point)) << "left behind after a discard";

    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(signal);
        const pid_t child = StartWriter(point + "/plain.txt", signal);
        ASSERT_GT(child, 0);
        EXPECT_FALSE(std::filesystem::is_empty(point));
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(std::filesystem::is_empty(point)) << "the temporary file outlived its writer";
    }
}

// An unnamed output leaves nothing even after SIGKILL, which no handler sees.
TEST(SafeOutput, NothingIsLeftAfterSigkill) {
    TempDir dir;
    WriteFile(dir / "out", {1});
    const pid_t child = StartWriter(dir / "out", 0);
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out"});
    EXPECT_EQ(ReadFile(dir / "out"), Bytes{1});
}

// A link planted in a sticky folder that others may write (as /tmp) is not
// followed unless it is this user's or the folder owner's: the victim's file
// elsewhere stays as it is.
TEST(SafeOutput, FollowsLinksInStickyFoldersOnlyAsTheKernelWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to nobody needs root";
    TempDir dir;
    const std::string shared = test::MakeSharedFolder(dir / "shared");
    WriteFile(dir / "victim", {1, 2, 3});
    std::filesystem::create_symlink(dir / "victim", shared + "/planted");
    ASSERT_EQ(::lchown((shared + "/planted").c_str(), test::NobodyUid, test::NobodyGid), 0);
    try {
        Produce(shared + "/planted", {9});
        FAIL() << "followed another user's link in a sticky folder";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
        EXPECT_EQ(e.Message(), "File access denied");
    }
    EXPECT_EQ(ReadFile(dir / "victim"), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::filesystem::directory_iterator(shared)->path().filename(), "planted") << "nothing else made";

    // The user's own link there, and nobody's link in a folder that is not sticky, are followed.
    std::filesystem::create_symlink(dir / "victim", shared + "/mine");
    Produce(shared + "/mine", {7});
    EXPECT_EQ(ReadFile(dir / "victim"), Bytes{7});
    std::filesystem::create_symlink(dir / "victim", dir / "nobodys");
    ASSERT_EQ(::lchown((dir / "nobodys").c_str(), test::NobodyUid, test::NobodyGid), 0);
    Produce(dir / "nobodys", {8});
    EXPECT_EQ(ReadFile(dir / "victim"), Bytes{8});
}

// An output that is to be a new file stays one: a file that took its name
// while it was written is kept.
void ExpectANewOutputToStayNew(const std::string& folder) {
    const std::string path = folder + "/new";
    {
        TSafeOutput out(path, false);
        out.Write("mine", 4);
        WriteFile(path, {1, 2, 3});
        EXPECT_THROW(out.Commit(), EOutputExistsError);
    }
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
    EXPECT_THROW(TSafeOutput(path, false), EOutputExistsError) << "a file there at the start";
    std::filesystem::remove(path);
    {
        TSafeOutput out(path, false);
        out.Write("mine", 4);
        out.Commit();
    }
    EXPECT_EQ(ReadFile(path), (Bytes{'m', 'i', 'n', 'e'}));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"new"});
}

TEST(SafeOutput, ANewOutputKeepsAFileThatTookItsNameMeanwhile) {
    TempDir dir;
    ExpectANewOutputToStayNew(dir.Path());
}

// FUSE has neither unnamed files nor RENAME_NOREPLACE: a hard link stands in.
TEST(SafeOutput, ANewOutputKeepsAFileThatTookItsNameMeanwhileOnFuse) {
    TempDir dir;
    const test::TBindfs fuse(dir / "folder", dir / "mnt");
    if (!fuse.Mounted()) GTEST_SKIP() << "no file system without O_TMPFILE: " << fuse.Reason();
    ExpectANewOutputToStayNew(dir / "mnt");
}

// Root writing over another user's file in a shared sticky folder would give
// that user what is written: refused as the kernel refuses such an open
// (fs.protected_regular, fs.protected_fifos), whatever the setting.
TEST(SafeOutput, AnotherUsersFileInASharedStickyFolderIsNotWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to nobody needs root";
    TempDir dir;
    const std::string shared = test::MakeSharedFolder(dir / "shared");
    WriteFile(shared + "/theirs", {1});
    ASSERT_EQ(::chown((shared + "/theirs").c_str(), test::NobodyUid, test::NobodyGid), 0);
    ASSERT_EQ(::mkfifo((shared + "/their-fifo").c_str(), 0666), 0);
    ASSERT_EQ(::chown((shared + "/their-fifo").c_str(), test::NobodyUid, test::NobodyGid), 0);
    for (const char* name : {"/theirs", "/their-fifo"}) {
        try {
            Produce(shared + name, {9});
            ADD_FAILURE() << name << " written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 5) << name;
        }
    }
    EXPECT_EQ(ReadFile(shared + "/theirs"), Bytes{1});

    // The user's own file there, and nobody's in a folder that is not shared, are replaced.
    WriteFile(shared + "/mine", {1});
    Produce(shared + "/mine", {9});
    EXPECT_EQ(ReadFile(shared + "/mine"), Bytes{9});
    WriteFile(dir / "theirs", {1});
    ASSERT_EQ(::chown((dir / "theirs").c_str(), test::NobodyUid, test::NobodyGid), 0);
    Produce(dir / "theirs", {9});
    EXPECT_EQ(ReadFile(dir / "theirs"), Bytes{9});
}

// A named temporary that a killed writer left (SIGKILL, which no handler
// sees) goes with the next output written in its folder; a temporary some
// live writer holds, another user's and other names stay.
TEST(SafeOutput, AKilledWritersTemporaryGoesWithTheNextOutputInItsFolder) {
    TempDir dir;
    const test::TBindfs fuse(dir / "folder", dir / "mnt");
    if (!fuse.Mounted()) GTEST_SKIP() << "no file system without O_TMPFILE: " << fuse.Reason();
    const std::string point = dir / "mnt";
    const pid_t child = StartWriter(point + "/plain.txt", 0);
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const auto left = std::filesystem::directory_iterator(point);
    ASSERT_NE(left, std::filesystem::directory_iterator()) << "the killed writer left nothing to sweep";
    const std::string stale = left->path().filename();
    EXPECT_TRUE(IsTemporaryName(stale)) << stale;

    const std::string held = point + "/.held.abcdef.morvane-part";
    const std::string theirs = point + "/.theirs.abcdef.morvane-part";
    const std::string other = point + "/.plain.txt.abcdef.part";
    for (const auto& path : {held, theirs, other}) WriteFile(path, {1});
    ASSERT_EQ(::chown(theirs.c_str(), test::NobodyUid, test::NobodyGid), 0);
    const int lock = ::open(held.c_str(), O_RDWR);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    Produce(point + "/next", {1});
    ::close(lock);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(point)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".held.abcdef.morvane-part", ".plain.txt.abcdef.part",
                                               ".theirs.abcdef.morvane-part", "next"}));
}

// /dev/stdout into a pipe is written directly, through the kernel's own link.
TEST(SafeOutput, WritesStandardOutputIntoAPipe) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], 1);
        try {
            Produce("/dev/stdout", {'o', 'k'});
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    char got[8] = {};
    const ssize_t n = ::read(pipe[0], got, sizeof got);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "ok");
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
