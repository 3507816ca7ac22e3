// WinExec and GetModuleUsage over posix_spawn: the kernel calls the launcher needs.

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <future>
#include <string>
#include <system_error>

#include "platform/kernel/Children.h"
#include "platform/kernel/Kernel.h"

extern char** environ;

namespace morvane {

namespace {

// Spawn attributes that give the program a clean signal state: handlers the
// caller installed or signals it ignores (a GUI often ignores SIGPIPE) are
// not the program's business.
class TCleanSignals {
public:
    TCleanSignals() {
        if (::posix_spawnattr_init(&attr_) != 0) throw std::bad_alloc();
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attr_, &none);
        ::posix_spawnattr_setsigdefault(&attr_, &all);
        ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~TCleanSignals() { ::posix_spawnattr_destroy(&attr_); }
    TCleanSignals(const TCleanSignals&) = delete;
    TCleanSignals& operator=(const TCleanSignals&) = delete;

    const posix_spawnattr_t* Get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

// The program's standard error redirected to a descriptor, when one is given.
class TErrorOutput {
public:
    explicit TErrorOutput(int fd) : used_(fd >= 0) {
        if (!used_) return;
        if (::posix_spawn_file_actions_init(&actions_) != 0) throw std::bad_alloc();
        if (::posix_spawn_file_actions_adddup2(&actions_, fd, 2) != 0) {
            ::posix_spawn_file_actions_destroy(&actions_);
            throw std::bad_alloc();
        }
    }
    ~TErrorOutput() {
        if (used_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    TErrorOutput(const TErrorOutput&) = delete;
    TErrorOutput& operator=(const TErrorOutput&) = delete;

    const posix_spawn_file_actions_t* Get() const { return used_ ? &actions_ : nullptr; }

private:
    bool used_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

TStartResult WinExec(const std::string& program, const std::string& parameter, int errorOutput) {
    std::string name = program;
    std::string argument = parameter;
    char* argv[] = {name.data(), argument.data(), nullptr};
    const TCleanSignals attributes;
    const TErrorOutput actions(errorOutput);

    kernel::TReaper reaper;
    try {
        reaper = kernel::StartReaper();
    } catch (const std::system_error&) {
        return {0, StartErrorCode(EAGAIN), {}};  // no thread to reap it: do not start it
    }

    // glibc's posix_spawn reports a failed exec of the child (ENOENT,
    // EACCES, ENOEXEC...) through its result, so no child is left over then.
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, name.c_str(), actions.Get(), attributes.Get(), argv, environ);
    if (err != 0) {
        reaper.Told.set_value(-1);
        return {0, StartErrorCode(err), {}};
    }
    kernel::Watch(pid, reaper.Told);
    return {static_cast<int>(pid), 0, reaper.Ended};
}

int GetModuleUsage(int instance) { return instance > 0 && kernel::Running(static_cast<pid_t>(instance)) ? 1 : 0; }

bool SignalProgram(int instance, int signal) {
    return instance > 0 && kernel::Signal(static_cast<pid_t>(instance), signal);
}

}  // namespace morvane
