// Runs a program to its end for the tests: its exit status and what it
// wrote to standard error.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Spawn.h"

namespace morvane::test {

// Result of one finished run. Status stays -1 when a signal ended the program, so a test for 0
// fails then too.
struct TRun {
    int Status = -1;  // exit status, or -1 when it did not exit normally
    std::string Out;
    std::string Err;
};

// Both streams go to temporary files rather than pipes, so a program that writes a lot can't block
// on a full pipe while this waits. A nonzero exit status is returned, not thrown.
inline TRun Run(const std::string& program, const std::vector<std::string>& args) {
    char outName[] = "/tmp/morvane-run-XXXXXX";
    char errName[] = "/tmp/morvane-run-XXXXXX";
    const int outFd = ::mkstemp(outName);
    const int errFd = ::mkstemp(errName);
    if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    ::posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const pid_t pid = Spawn(program, args, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    TRun run;
    if (pid >= 0) {
        int status = 0;
        // A signal caught by the test program can interrupt the wait; without the retry, status
        // would be read before the child has ended.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs after a failed start too, so that both temporary files are removed before the throw
    // below.
    for (auto [name, text] : {std::pair{outName, &run.Out}, std::pair{errName, &run.Err}}) {
        std::ifstream in(name);
        text->assign(std::istreambuf_iterator<char>(in), {});
        ::unlink(name);
    }
    if (pid < 0) throw std::runtime_error("cannot start " + program);
    return run;
}

// Polls `done` until it holds or `seconds` have passed.
template <typename F>
bool Eventually(F done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Checked only after `done` has failed, so `done` runs at least once, even with `seconds`
        // at 0.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace morvane::test
