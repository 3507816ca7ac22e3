// Real runs of morvane-cli ended by real signals: nothing new is left in the
// output's or the source's folder, whatever signal of those whose default
// action ends a process (SIGKILL included), during the forward pass, also
// on a file system without unnamed files, or the read-back before a wipe;
// and the run ends by that signal, as its parent expects.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/PendingTemporaries.h"
#include "support/Bindfs.h"
#include "support/TempDir.h"

extern char** environ;

namespace morvane {
namespace {

using test::Bytes;
using test::TempDir;

// Starts morvane-cli with `args`, its standard streams on /dev/null.
pid_t StartCli(std::vector<std::string> args) {
    args.insert(args.begin(), MORVANE_CLI);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2}) ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    // Every signal at its default action, whatever this test was started with
    // (a run ignores what it was started ignoring).
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t all;
    ::sigfillset(&all);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, MORVANE_CLI, &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return err == 0 ? pid : -1;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Every signal that ends a process, caught or not; of the real-time ones,
// which all take one path, the first and the last.
std::vector<int> Signals() {
    std::vector<int> signals;
    for (int s : EndingSignals())
        if (s < SIGRTMIN || s == SIGRTMIN || s == SIGRTMAX) signals.push_back(s);
    signals.push_back(SIGKILL);
    return signals;
}

class InterruptTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { test::WriteFile(password, {'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '\n'}); }

    TempDir dir;
    const std::string password = dir / "password";
};

// The signal, caught or not, ends morvane-cli as it would end any process.
void ExpectEndedBy(int status, int signal) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << "status " << status << ": the run ended before the signal came, or not by it";
}

// An encryption of a source that has not ended (a FIFO whose writer waits),
// stopped with most of the plain text already encrypted into `folder`, once
// `written` says so.
void StopDuringTheForwardPass(const std::string& password, const std::string& fifo, const std::string& folder,
                              int signal, const std::function<bool()>& written) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t cli = StartCli({"encrypt", "--cipher", "des", "--password-file", password, fifo, folder + "/out"});
    ASSERT_GT(cli, 0);
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // More than one of the pipeline's buffers, so that one is written out.
    const Bytes data = test::RandomBytes(6 << 20, 2);
    // Once this returns the program has read all but a pipe's worth of it.
    for (std::size_t at = 0; at < data.size();) {
        const ssize_t n = ::write(writer, data.data() + at, data.size() - at);
        ASSERT_GT(n, 0);
        at += static_cast<std::size_t>(n);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!written() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(cli, signal);
    const int status = WaitFor(cli);
    ::close(writer);
    ExpectEndedBy(status, signal);
}

TEST_P(InterruptTest, DuringTheForwardPassNothingIsLeft) {
    // The output has no name to look at until the end.
    const auto start = std::chrono::steady_clock::now();
    const auto written = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(50); };
    StopDuringTheForwardPass(password, dir / "source", dir.Path(), GetParam(), written);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"password", "source"}));
}

// There the output is a named file while it is written: every handler must
// remove it. After SIGKILL, which none sees, the next run in the folder does.
TEST_P(InterruptTest, WithoutUnnamedFilesNothingIsLeft) {
    const test::TBindfs fuse(dir / "folder", dir / "mnt");
    if (!fuse.Mounted()) GTEST_SKIP() << "no file system without O_TMPFILE: " << fuse.Reason();
    const std::string point = dir / "mnt";
    const auto written = [&] {
        for (const auto& e : std::filesystem::directory_iterator(point))
            if (e.file_size() != 0) return true;
        return false;
    };
    StopDuringTheForwardPass(password, dir / "source", point, GetParam(), written);
    if (GetParam() == SIGKILL) {
        test::WriteFile(dir / "small", {1, 2, 3});
        const pid_t next =
            StartCli({"encrypt", "--cipher", "des", "--password-file", password, dir / "small", point + "/next"});
        ASSERT_EQ(WaitFor(next), 0);
        std::filesystem::remove(point + "/next");
    }
    EXPECT_TRUE(std::filesystem::is_empty(point)) << std::filesystem::directory_iterator(point)->path();
}

// A decryption with --wipe, stopped while the output is read back: the
// source is kept and nothing beside the finished output is new.
// The handler is the one of the forward pass: a few signals do here.
class ReadBackInterruptTest : public InterruptTest {};
const int ReadBackSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGKILL};

TEST_P(ReadBackInterruptTest, DuringTheReadBackNothingIsLeftAndTheSourceStays) {
    Bytes text = test::RandomBytes(64 << 20, 3);
    for (auto& b : text) b = b % 6 == 0 ? ' ' : static_cast<std::uint8_t>('a' + b % 26);
    test::WriteFile(dir / "plain", text);
    const std::string source = dir / "plain.des";
    const pid_t encrypt = StartCli({"encrypt", "--cipher", "des", "--mode", "cbc", "--iv", "12345678",
                                    "--password-file", password, dir / "plain", source});
    ASSERT_EQ(WaitFor(encrypt), 0);
    std::filesystem::remove(dir / "plain");
    const auto size = std::filesystem::file_size(source);

    const std::string output = dir / "plain.back";
    const pid_t cli = StartCli({"decrypt", "--cipher", "des", "--mode", "cbc", "--iv", "12345678", "--password-file",
                                password, "--wipe", source, output});
    ASSERT_GT(cli, 0);
    // The output gets its name once the forward pass is whole; the read-back follows.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(output) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(cli, GetParam());
    const int status = WaitFor(cli);
    ASSERT_TRUE(std::filesystem::exists(output)) << "the forward pass did not end";
    ExpectEndedBy(status, GetParam());
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"password", "plain.back", "plain.des"}));
    EXPECT_EQ(std::filesystem::file_size(source), size);
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
    if (info.param == SIGRTMIN) return "RTMIN";
    if (info.param == SIGRTMAX) return "RTMAX";
    return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(EverySignal, InterruptTest, ::testing::ValuesIn(Signals()), SignalName);
INSTANTIATE_TEST_SUITE_P(SomeSignals, ReadBackInterruptTest, ::testing::ValuesIn(ReadBackSignals), SignalName);

}  // namespace
}  // namespace morvane
