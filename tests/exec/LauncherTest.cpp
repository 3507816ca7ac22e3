/*
 * Drives TExec against real child processes and checks what it reports after Execute: a return
 * code, a reason with its message, the pid and, after a wait, the exit status. Most tests start a
 * helper that is steered through environment variables, so these have to be set before Execute.
 * The helper writes its arguments to a record file, which the fixture reads back. Process state is
 * checked separately through /proc, GetModuleUsage and waitpid, so a program that still runs, a
 * zombie and a collected child can be told apart.
 */
#include "exec/Launcher.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/Kernel.h"
#include "support/Run.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

using test::Eventually;
using test::TempDir;

// 'R', 'S', 'Z'... from /proc/<pid>/stat, or 0 when there is no such process.
char ProcessState(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    // The program name stands in parentheses and may itself hold blanks or ')', so the last ')' is
    // the one that ends it. In "42 (a) b) S 1" the state is the 'S' two characters after that one.
    const std::size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() ? 0 : line[paren + 2];
}

// The launcher driving the test helper, which records its arguments in the
// temporary folder and sleeps as long as it is told.
class ExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("MORVANE_HELPER_RECORD", record.c_str(), 1);
        Sleep(0);
        exec.SetProgName(MORVANE_TEST_HELPER);
    }
    void TearDown() override {
        ::unsetenv("MORVANE_HELPER_RECORD");
        ::unsetenv("MORVANE_HELPER_SLEEP_MS");
        for (int pid : leftOver) ::kill(pid, SIGKILL);
    }

    // A child gets its copy of the environment when it starts, so a new value reaches only later
    // starts and leaves a running helper's sleep as it was.
    static void Sleep(int ms) { ::setenv("MORVANE_HELPER_SLEEP_MS", std::to_string(ms).c_str(), 1); }

    // The helper's arguments, argv[0] first.
    std::vector<std::string> Recorded() const {
        const auto bytes = test::ReadFile(record);
        std::vector<std::string> fields;
        std::string field;
        // Each NUL ends a field, so an empty argument still counts as one. A record of "2", the
        // program path and "a b" gives three fields, and the leading count must equal the two
        // after it.
        for (auto b : bytes) {
            if (b == 0) {
                fields.push_back(field);
                field.clear();
            } else {
                field += static_cast<char>(b);
            }
        }
        // Text after the last NUL would mean the record was cut short.
        EXPECT_TRUE(field.empty());
        EXPECT_EQ(fields.at(0), std::to_string(fields.size() - 1));
        return {fields.begin() + 1, fields.end()};
    }

    void ExpectStartedCleanly() const {
        EXPECT_EQ(exec.Returncode(), 0);
        EXPECT_EQ(exec.Reasoncode(), 0);
        EXPECT_EQ(exec.Message(), "");
        EXPECT_GT(exec.Instance(), 0);
    }

    TempDir dir;
    // Initialized from dir, so it must stay declared after it.
    const std::string record = dir / "record";
    TExec exec;
    // Pids of helpers told to sleep for a minute; TearDown kills them so they do not outlive their
    // test.
    std::vector<int> leftOver;
};

TEST_F(ExecTest, ParameterArrivesWholeAsTheOneArgument) {
    const std::string trap = dir / "trap";
    // clang-format off
    const std::vector<std::string> params = {
        "a b; rm -rf x $(y) 'q\"",
        "; touch " + trap + " && echo `touch " + trap + "` > " + trap,
        "",
        "  leading and trailing blanks  ",
        std::string(300, 'p') + " /C100 " + std::string(300, 'q'),  // no cut at 255
    };
    // clang-format on
    for (const auto& param : params) {
        SCOPED_TRACE(param);
        exec.SetProgParams(param);
        exec.SetWait(true);
        exec.Execute();
        ExpectStartedCleanly();
        EXPECT_EQ(Recorded(), (std::vector<std::string>{MORVANE_TEST_HELPER, param}));
        ::unlink(record.c_str());
    }
    // Every pass unlinks its record, so a file made by the trap would be the only entry here.
    EXPECT_EQ(dir.List(), std::vector<std::string>{});  // no shell ran the trap
}

TEST_F(ExecTest, WaitWithoutLimitReturnsOnceTheProgramEnded) {
    Sleep(300);
    int passes = 0;
    // Counts the calls the launcher makes while it waits; the 300 ms sleep gives it time for at
    // least one.
    exec.ProcessMessages = [&] { ++passes; };
    exec.SetWait(true);
    exec.SetTimeout(0);
    exec.Execute();
    ExpectStartedCleanly();
    EXPECT_EQ(GetModuleUsage(exec.Instance()), 0);
    EXPECT_GT(passes, 0);
    // The program path and one empty argument: the parameter is passed even when none was set.
    EXPECT_EQ(Recorded().size(), 2u);
}

TEST_F(ExecTest, PassedLimitLeavesTheProgramRunning) {
    Sleep(60000);
    exec.SetWait(true);
    exec.SetTimeout(1);
    const auto started = std::chrono::steady_clock::now();
    exec.Execute();
    // Noted before the checks, since a failing ASSERT leaves the test at once and TearDown must
    // still find the pid.
    leftOver.push_back(exec.Instance());
    // The limit passes at the first pass with more than 1 whole second gone.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // 2 stands for a wait that ran out, as against 1 for a failed start; the pid stays available
    // because the program did start.
    EXPECT_EQ(exec.Returncode(), 2);
    EXPECT_EQ(exec.Reasoncode(), 0);
    EXPECT_EQ(exec.Message(), "");
    ASSERT_GT(exec.Instance(), 0);
    EXPECT_EQ(GetModuleUsage(exec.Instance()), 1);
    EXPECT_NE(ProcessState(exec.Instance()), 0);
    // A zombie still has its /proc entry, so a state other than 0 does not yet prove that the
    // program runs.
    EXPECT_NE(ProcessState(exec.Instance()), 'Z');
}

TEST_F(ExecTest, WithoutWaitReturnsRightAfterTheStart) {
    Sleep(60000);
    exec.Execute();
    leftOver.push_back(exec.Instance());
    ExpectStartedCleanly();
    EXPECT_EQ(GetModuleUsage(exec.Instance()), 1);
}

TEST_F(ExecTest, NoZombieStaysBehind) {
    // One program that ends on its own while nobody waits, one stopped from
    // outside after its wait timed out.
    exec.Execute();
    // Copied because the next Execute replaces the pid in Instance.
    const int ended = exec.Instance();
    Sleep(60000);
    exec.SetWait(true);
    exec.SetTimeout(1);
    exec.Execute();
    const int killed = exec.Instance();
    ASSERT_EQ(exec.Returncode(), 2);
    ASSERT_EQ(::kill(killed, SIGKILL), 0);

    for (int pid : {ended, killed}) {
        SCOPED_TRACE(pid);
        EXPECT_TRUE(Eventually([&] { return GetModuleUsage(pid) == 0; }));
        EXPECT_TRUE(Eventually([&] { return ProcessState(pid) == 0; })) << "state " << ProcessState(pid);
        int status = 0;
        // With WNOHANG a running child would give 0 and a zombie its pid; -1 with ECHILD means the
        // child has already been collected.
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
}

TEST_F(ExecTest, FailedStartsReportTheirCause) {
    const std::string plain = dir / "plain";
    test::WriteFile(plain, {'x'});
    const std::string garbage = dir / "garbage";
    // Executable by its mode, so the start fails on the content; the script below is the reverse
    // case, with a valid first line but no execute permission.
    test::WriteFile(garbage, test::RandomBytes(64));
    ::chmod(garbage.c_str(), 0755);
    const std::string notExecutable = dir / "not executable";
    test::WriteFile(notExecutable, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    ::chmod(notExecutable.c_str(), 0644);

    struct Case {
        std::string program;
        int reason;
        const char* message;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {dir / "missing", 2, "File Not Found"},
        {"", 2, "File Not Found"},
        {plain + "/below a file", 3, "Path Not Found"},
        {dir.Path().string(), 5, "Sharing Violation"},
        {notExecutable, 5, "Sharing Violation"},
        {garbage, 11, "Invalid File"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        exec.SetProgName(c.program);
        exec.Execute();
        EXPECT_EQ(exec.Returncode(), 1);
        EXPECT_EQ(exec.Reasoncode(), c.reason);
        EXPECT_EQ(exec.Message(), c.message);
        EXPECT_EQ(exec.Instance(), 0);
    }
}

TEST_F(ExecTest, CallAfterAFailedOneStartsCleared) {
    exec.SetProgName(dir / "missing");
    exec.Execute();
    ASSERT_EQ(exec.Returncode(), 1);
    exec.SetProgName(MORVANE_TEST_HELPER);
    exec.Execute();
    ExpectStartedCleanly();
}

// A wait that sees the program end records its exit status (128 + N after
// signal N) and, when asked, what it wrote on standard error; a start without
// waiting records neither.
TEST_F(ExecTest, AWaitRecordsTheExitStatusAndTheStandardError) {
    exec.SetProgName(MORVANE_RAZE);
    exec.SetProgParams("/C100");
    exec.SetWait(true);
    exec.SetCaptureErrors(true);
    exec.Execute();
    // The start succeeded, so the return code stays 0 although the program itself ends with status
    // 2.
    ExpectStartedCleanly();
    EXPECT_EQ(exec.ExitStatus(), 2);
    EXPECT_EQ(exec.ErrorOutput(), "raze: /C100: refused: the parameter names no file before /C\n");

    exec.SetCaptureErrors(false);
    exec.Execute();
    EXPECT_EQ(exec.ExitStatus(), 2);
    EXPECT_EQ(exec.ErrorOutput(), "");

    exec.SetProgName(MORVANE_TEST_HELPER);
    Sleep(0);
    exec.Execute();
    EXPECT_EQ(exec.ExitStatus(), 0);

    Sleep(10000);
    // Execute blocks this thread until the program ends, so the signal has to come from another
    // one. Instance may still hold the pid of the run before, hence the wait for a live /proc
    // entry as well.
    std::thread killer([this] {
        Eventually([this] { return exec.Instance() > 0 && ProcessState(exec.Instance()) != 0; });
        ::kill(exec.Instance(), SIGKILL);
    });
    exec.Execute();
    killer.join();
    // SIGKILL is 9, so the status is 137.
    EXPECT_EQ(exec.ExitStatus(), 128 + SIGKILL);

    exec.SetWait(false);
    Sleep(0);
    exec.Execute();
    ExpectStartedCleanly();
    // -1 means that no status was recorded; the 137 of the run before must not show through.
    EXPECT_EQ(exec.ExitStatus(), -1);
}

// The comparison is by text and case, so code 0 with "Out Of" and code 8 with "Out of" stay
// distinct. Codes 23 to 30 are not covered.
TEST(StartErrorMessage, GivesTheTextOfEachCode) {
    // clang-format off
    const std::vector<std::pair<int, const char*>> table = {
        {0, "Out Of Memory"},          {1, "File Not Found"},
        {2, "File Not Found"},         {3, "Path Not Found"},
        {4, "File Not Found"},         {5, "Sharing Violation"},
        {6, "Library/Segment Error"},  {7, "File Not Found"},
        {8, "Out of Memory"},          {9, "File Not Found"},
        {10, "Incorrect Windows Version"}, {11, "Invalid File"},
        {12, "Incorrect DOS Version"}, {13, "Incorrect DOS Version"},
        {14, "No Association for File Type"}, {15, "Incorrect Windows Version"},
        {16, "Program Already Running"}, {17, "File Not Found"},
        {18, "File Not Found"},        {19, "File is Compressed"},
        {20, "Invalid DLL"},           {21, "Program Requires 32-bit Extensions"},
        {22, "File Not Found"},        {31, "File Not Found"},
    };
    // clang-format on
    for (const auto& [code, text] : table) EXPECT_STREQ(StartErrorMessage(code), text) << code;
}

}  // namespace
}  // namespace morvane
