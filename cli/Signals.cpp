#include "cli/Signals.h"

#include <string.h>
#include <unistd.h>

#include <atomic>
#include <iterator>

#include "platform/rtl/PendingTemporaries.h"

namespace morvane::cli {

namespace {

// Read by the handlers: only lock-free atomics and a settings copy that is
// written before the descriptor is published.
termios savedTerminal{};
std::atomic<int> terminalFd{-1};
std::atomic<bool> progressDrawn{false};
std::atomic<int> promptStop{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// While a run over many files goes on, its first stop signal is kept here
// for the run to end in order; a second one ends the process at once.
std::atomic<bool> stopsDeferred{false};
std::atomic<int> stopSignal{0};

bool Defer(int signal) {
    if (!stopsDeferred.load() || (signal != SIGINT && signal != SIGTERM && signal != SIGHUP)) return false;
    int none = 0;
    return stopSignal.compare_exchange_strong(none, signal);
}

// The terminal's echo back and the progress line cleared, before a signal
// ends the process.
void RestoreTerminal() {
    const int fd = terminalFd.load();
    if (fd >= 0) {
        ::tcsetattr(fd, TCSANOW, &savedTerminal);
        [[maybe_unused]] const ssize_t n = ::write(fd, "\n", 1);
    }
    if (progressDrawn.load()) {
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, "\r\033[K", 4);
    }
}

// The signal raised again here is delivered when the handler returns.
void OnSignal(int signal) {
    if (Defer(signal)) return;
    RestoreTerminal();
    RemoveTemporariesAndReraise(signal);
}

void OnPromptStop(int signal) { promptStop.store(signal); }

// Installs `handler` for `signal` unless the signal was ignored at start;
// false when it was.
bool Catch(int signal, void (*handler)(int), int flags, struct sigaction* saved) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return false;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    ::sigfillset(&action.sa_mask);  // one handler at a time
    if (::sigaction(signal, &action, nullptr) != 0) return false;
    if (saved != nullptr) *saved = old;
    return true;
}

}  // namespace

// Outside a handler the signal raised again is delivered at once.
void EndBySignal(int signal) {
    RestoreTerminal();
    RemoveTemporariesAndReraise(signal);
    ::_exit(128 + signal);  // only where the default action did not end the process
}

void DeferStopSignals() { stopsDeferred.store(true); }

bool StopSignalsDeferred() { return stopsDeferred.load(); }

int StopSignal() { return stopSignal.load(); }

std::string SignalName(int signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

void InstallSignalHandlers() {
    for (int s : EndingSignals()) Catch(s, OnSignal, 0, nullptr);
}

void RememberTerminal(int fd, const termios& saved) {
    savedTerminal = saved;
    terminalFd.store(fd);
}

void ForgetTerminal() { terminalFd.store(-1); }

void NoteProgressLine(bool drawn) { progressDrawn.store(drawn); }

// No SA_RESTART: the signal must end the read of the prompt.
TPromptStops::TPromptStops() {
    promptStop.store(0);
    for (std::size_t i = 0; i < std::size(Signals); ++i) installed_[i] = Catch(Signals[i], OnPromptStop, 0, &saved_[i]);
}

TPromptStops::~TPromptStops() {
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (installed_[i]) ::sigaction(Signals[i], &saved_[i], nullptr);
    promptStop.store(0);
}

int TPromptStops::Caught() const { return promptStop.load(); }

void TPromptStops::Stop(int signal) {
    promptStop.store(0);
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        if (Signals[i] != signal || !installed_[i]) continue;
        struct sigaction ours {};
        ::sigaction(signal, &saved_[i], &ours);
        ::kill(::getpid(), signal);  // the process stops here until it is continued
        ::sigaction(signal, &ours, nullptr);
    }
}

}  // namespace morvane::cli
