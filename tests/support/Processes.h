// A program in the background, for tests that stop a real run with a real
// signal: start it, catch it once it has begun to write, wait for its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Spawn.h"

namespace morvane::test {

// Starts `program` with `args`, its standard error going to `errorFile`;
// the process id, or -1.
inline pid_t StartInBackground(const std::string& program, const std::vector<std::string>& args,
                               const std::string& errorFile) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const pid_t pid = Spawn(program, args, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or 128 + N when signal N ended it.
inline int WaitForEnd(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Bytes the process has handed to write calls so far (/proc/PID/io); -1 when it is gone.
inline std::int64_t BytesWritten(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string key; io >> key;) {
        std::int64_t value = 0;
        io >> value;
        if (key == "wchar:") return value;
    }
    return -1;
}

// Stops the process (SIGSTOP) as soon as it has written at least `bytes`,
// so that a signal sent next finds it in the middle of its work. False when
// it ended or `seconds` passed first.
inline bool PauseOnceWritten(pid_t pid, std::int64_t bytes, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const std::int64_t written = BytesWritten(pid);
        if (written < 0) return false;
        if (written >= bytes) return ::kill(pid, SIGSTOP) == 0;
    }
    return false;
}

// The number N of a text that is `before`, N's digits and `after`; -1
// when the text is not of that form.
inline long long NumberBetween(const std::string& text, const std::string& before, const std::string& after) {
    if (text.size() <= before.size() + after.size() || text.compare(0, before.size(), before) != 0 ||
        text.compare(text.size() - after.size(), after.size(), after) != 0)
        return -1;
    const std::string digits = text.substr(before.size(), text.size() - before.size() - after.size());
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(digits);
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace morvane::test
