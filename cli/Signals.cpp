#include "cli/Signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/rtl/PendingTemporaries.h"

namespace morvane::cli {

namespace {

// Read by the handler: only lock-free atomics and a settings copy that is
// written before the descriptor is published.
termios savedTerminal{};
std::atomic<int> terminalFd{-1};

// While a run over many files goes on, its first stop signal is kept here
// for the run to end in order; a second one ends the process at once.
std::atomic<bool> stopsDeferred{false};
std::atomic<int> stopSignal{0};

bool Defer(int signal) {
    if (!stopsDeferred.load() || (signal != SIGINT && signal != SIGTERM && signal != SIGHUP)) return false;
    int none = 0;
    return stopSignal.compare_exchange_strong(none, signal);
}

void OnSignal(int signal) {
    if (Defer(signal)) return;
    EndBySignal(signal);
}

}  // namespace

void EndBySignal(int signal) {
    const int fd = terminalFd.load();
    if (fd >= 0) {
        ::tcsetattr(fd, TCSANOW, &savedTerminal);
        [[maybe_unused]] const ssize_t n = ::write(fd, "\n", 1);
    }
    RemovePendingTemporaries();
    ::_exit(128 + signal);
}

void DeferStopSignals() { stopsDeferred.store(true); }

int StopSignal() { return stopSignal.load(); }

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigfillset(&action.sa_mask);  // one handler at a time
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) ::sigaction(s, &action, nullptr);
}

void RememberTerminal(int fd, const termios& saved) {
    savedTerminal = saved;
    terminalFd.store(fd);
}

void ForgetTerminal() { terminalFd.store(-1); }

}  // namespace morvane::cli
