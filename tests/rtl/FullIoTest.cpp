// Whole reads and writes go on after a signal and after a short transfer,
// and stop at the end, at a full device and at an empty non-blocking pipe.
#include "platform/rtl/FullIo.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace morvane {
namespace {

void Nothing(int) {}

// A pipe whose writer sends "abc" and, after a pause, "def" and its end,
// while SIGALRM (without SA_RESTART) interrupts the reader's wait.
TEST(FullIo, AReadGoesOnAfterASignalAndAShortReadAndStopsAtTheEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    struct sigaction action {
    }, saved{};
    action.sa_handler = Nothing;
    ASSERT_EQ(::sigaction(SIGALRM, &action, &saved), 0);
    // The writer is born with SIGALRM blocked, so the signal finds the reader.
    sigset_t alarm;
    ::sigemptyset(&alarm);
    ::sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    std::thread writer([fd = fds[1]] {
        EXPECT_EQ(::write(fd, "abc", 3), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(::write(fd, "def", 3), 3);
        ::close(fd);
    });
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    itimerval timer{};
    timer.it_value.tv_usec = 50'000;
    ::setitimer(ITIMER_REAL, &timer, nullptr);

    char buffer[16] = {};
    const TIoResult r = ReadFull(fds[0], buffer, sizeof buffer);
    writer.join();
    ::sigaction(SIGALRM, &saved, nullptr);
    ::close(fds[0]);
    EXPECT_EQ(r.Error, 0);
    EXPECT_EQ(std::string(buffer, r.Done), "abcdef");
}

TEST(FullIo, StopsWithTheErrorThatEndedIt) {
    char buffer[8] = {};
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(WriteFull(full, buffer, sizeof buffer).Error, ENOSPC);
    ::close(full);

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_EQ(::write(fds[1], "xy", 2), 2);
    const TIoResult r = ReadFull(fds[0], buffer, sizeof buffer);
    EXPECT_EQ(r.Done, 2u);
    EXPECT_EQ(r.Error, EAGAIN);
    ::close(fds[0]);
    ::close(fds[1]);

    EXPECT_EQ(ReadFull(-1, buffer, 1).Error, EBADF);
    EXPECT_EQ(RandomFull(buffer, sizeof buffer).Done, sizeof buffer);
}

}  // namespace
}  // namespace morvane
