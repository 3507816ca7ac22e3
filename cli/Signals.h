// What morvane-cli does when a signal ends it: the terminal gets its echo
// back if the password prompt had turned it off, the progress line is
// cleared, no temporary file stays behind, and then the signal ends the
// process as its default action does, so that the parent sees it (a shell
// loop stops at the first Ctrl-C). A signal that was ignored when the
// program started (nohup, a background command of a script) stays ignored.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

namespace morvane::cli {

// For every signal whose default action ends the process.
void InstallSignalHandlers();

// Ends the process by `signal`, outside a signal handler, as the handler
// would have: the terminal restored, the pending temporaries removed.
[[noreturn]] void EndBySignal(int signal);

// From now on the first SIGINT, SIGTERM or SIGHUP only asks the run to
// stop (StopSignal() then gives it, else 0); the run ends itself through
// EndBySignal. A second one ends the process at once.
void DeferStopSignals();
bool StopSignalsDeferred();
int StopSignal();

// "SIGINT", for the summary of a stopped run.
std::string SignalName(int signal);

// The password prompt's terminal while its echo is off, and its settings
// to restore.
void RememberTerminal(int fd, const termios& saved);
void ForgetTerminal();

// Whether the progress line stands on standard error, to be cleared.
void NoteProgressLine(bool drawn);

// Ctrl-Z (and SIGTTIN, SIGTTOU) at the password prompt, as OpenSSH's
// readpassphrase has it: the signal only interrupts the read, so that the
// prompt can give the terminal its echo back before the process stops,
// and ask again once it is continued. While one exists its handlers are in
// place; signals ignored at start are left ignored.
class TPromptStops {
public:
    TPromptStops();
    ~TPromptStops();
    TPromptStops(const TPromptStops&) = delete;
    TPromptStops& operator=(const TPromptStops&) = delete;

    // The stop signal that interrupted the prompt, or 0; Stop clears it.
    int Caught() const;
    // Stops the process as the signal's own action would; returns once it
    // has been continued.
    void Stop(int signal);

private:
    static constexpr int Signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
    struct sigaction saved_[3] = {};
    bool installed_[3] = {};
};

}  // namespace morvane::cli
