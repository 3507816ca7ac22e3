// The wipe between others who use the file, and a wipe asked to stop: a
// file somebody holds is refused untouched, and a stop between two steps
// leaves the file whole, says how much of it is destroyed, or gives it back
// its name.
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Processes.h"
#include "support/Run.h"
#include "support/TempDir.h"
#include "wipe/Wipe.h"

namespace morvane {
namespace {

using test::Bytes;
using test::TempDir;

constexpr std::size_t Chunk = 16 * TWipeFile::BlockSize;  // what one step of the overwrite writes

class WipeStopTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string path = dir / "doomed";
};

TEST_F(WipeStopTest, AFileSomebodyHoldsIsRefusedUntouched) {
    const Bytes content = test::RandomBytes(3 * Chunk);
    test::WriteFile(path, content);
    for (const int lock : {LOCK_SH, LOCK_EX}) {
        SCOPED_TRACE(lock);
        const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(reader, lock), 0);
        try {
            WipeFile(path, 100);
            ADD_FAILURE() << "wiped a file in use";
        } catch (const EWipeInUseError& e) {
            EXPECT_EQ(e.Message(), path + " is in use");
        }
        const auto run = test::Run(MORVANE_RAZE, {path + "/C100"});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "raze: " + path + " is in use\n");
        EXPECT_EQ(test::ReadFile(path), content);
        ::close(reader);
    }
    WipeFile(path, 100);  // once let go, the file may go
    EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

// The routine asks whether to stop before each step: before each chunk of
// the overwrite, each run of the read-back and each renaming.
TEST_F(WipeStopTest, AStopBetweenStepsSaysWhatIsLeft) {
    const std::size_t size = 3 * Chunk + 5;  // four chunks of overwrite, four runs of read-back
    const std::string partly = path + ": stopped: the file is already partly destroyed (";
    const std::string destroyed =
        path + ": stopped: the file is already destroyed (all of its content was overwritten) but was not removed";
    struct Case {
        int stopAt;  // the ask that says stop
        std::string message;
        std::size_t overwritten;  // bytes from the start that no longer hold the content
    };
    const std::vector<Case> cases = {
        {1, path + ": stopped: nothing was overwritten; the file is whole", 0},
        {2, partly + std::to_string(Chunk) + " of " + std::to_string(size) + " bytes were overwritten)", Chunk},
        {4, partly + std::to_string(3 * Chunk) + " of " + std::to_string(size) + " bytes were overwritten)", 3 * Chunk},
        {5, destroyed, size},   // before the read-back
        {9, destroyed, size},   // before the first renaming
        {11, destroyed, size},  // after two renamings: the name comes back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAt);
        const Bytes content = test::RandomBytes(size, static_cast<std::uint32_t>(c.stopAt));
        test::WriteFile(path, content);
        int asks = 0;
        try {
            WipeFile(path, 100, {}, [&] { return ++asks == c.stopAt; });
            ADD_FAILURE() << "not stopped";
        } catch (const EWipeStoppedError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(dir.List(), std::vector<std::string>{"doomed"});
        const Bytes now = test::ReadFile(path);
        ASSERT_EQ(now.size(), size);
        EXPECT_TRUE(std::equal(now.begin() + static_cast<std::ptrdiff_t>(c.overwritten), now.end(),
                               content.begin() + static_cast<std::ptrdiff_t>(c.overwritten)));
        if (c.overwritten > 0) {
            EXPECT_NE(Bytes(now.begin(), now.begin() + 64), Bytes(content.begin(), content.begin() + 64));
        }
    }
    int asks = 0;
    WipeFile(path, 100, {}, [&] { return ++asks > 1000; });
    EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

// A real raze, caught in the middle of its overwrite and sent SIGTERM,
// stops after the write under way and leaves the rest of the file as it was.
TEST_F(WipeStopTest, RazeStopsMidRunOnASignal) {
    const std::size_t size = 64 * Chunk;
    const Bytes content = test::RandomBytes(size, 5);
    test::WriteFile(path, content);
    const std::string errors = dir / "errors";
    const pid_t raze = test::StartInBackground(MORVANE_RAZE, {path + "/C100"}, errors);
    ASSERT_GT(raze, 0);
    const bool caught = test::PauseOnceWritten(raze, 1);
    ::kill(raze, SIGTERM);
    ::kill(raze, SIGCONT);
    const int status = test::WaitForEnd(raze);
    ASSERT_TRUE(caught) << "raze ended before it could be caught";
    EXPECT_EQ(status, 3);
    const std::string message = test::ReadText(errors);
    const long long number =
        test::NumberBetween(message, "raze: " + path + ": stopped: the file is already partly destroyed (",
                            " of " + std::to_string(size) + " bytes were overwritten)\n");
    ASSERT_GE(number, 0) << message;
    const auto overwritten = static_cast<std::size_t>(number);
    EXPECT_GT(overwritten, 0u);
    EXPECT_LT(overwritten, size);
    const Bytes now = test::ReadFile(path);
    ASSERT_EQ(now.size(), size);
    EXPECT_TRUE(std::equal(now.begin() + static_cast<std::ptrdiff_t>(overwritten), now.end(),
                           content.begin() + static_cast<std::ptrdiff_t>(overwritten)));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"doomed", "errors"}));
}

}  // namespace
}  // namespace morvane
