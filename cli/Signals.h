// What morvane-cli does when a signal ends it: the terminal gets its echo
// back if the password prompt had turned it off, no temporary file stays
// behind, and the exit status is 128 + the signal's number.
#pragma once

#include <termios.h>

namespace morvane::cli {

// For SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGXFSZ.
void InstallSignalHandlers();

// Ends the process as a signal does: the terminal restored, the pending
// temporaries removed.
[[noreturn]] void EndBySignal(int signal);

// From now on the first SIGINT, SIGTERM or SIGHUP only asks the run to
// stop (StopSignal() then gives it, else 0); the run ends itself through
// EndBySignal. A second one ends the process at once.
void DeferStopSignals();
int StopSignal();

// The password prompt's terminal while its echo is off, and its settings
// to restore.
void RememberTerminal(int fd, const termios& saved);
void ForgetTerminal();

}  // namespace morvane::cli
