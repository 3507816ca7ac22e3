// The two kernel services the launcher needs, over POSIX.
//
// WinExec starts a program directly (no shell, no search of PATH) with one
// argument, handed over whole. Every program it starts is reaped by a thread
// of its own as soon as it ends, whether or not anybody asks about it, so no
// zombie process stays behind; GetModuleUsage tells from that record whether
// the program still runs, without touching any other child of the process.
#pragma once

#include <future>
#include <string>

namespace morvane {

struct TStartResult {
    int Instance = 0;   // the started process, when ErrorCode is 0
    int ErrorCode = 0;  // the start failure as a launcher code (1 to 31), else 0
    // When started: the program's wait status (as waitpid gives it, -1 when
    // none could be had), ready once the program has ended.
    std::shared_future<int> Ended;
};

// Runs `program` with argv = {program, parameter} and this process's
// environment. The child starts with an empty signal mask and the default
// action for every signal. With `errorOutput` (a descriptor) the program
// gets it as its standard error.
TStartResult WinExec(const std::string& program, const std::string& parameter, int errorOutput = -1);

// 1 while the program started as `instance` runs, 0 once it has ended (or
// when `instance` names no program started by WinExec).
int GetModuleUsage(int instance);

// Sends `signal` to the program started as `instance` while it runs;
// false when it has already ended (its id is then never signalled).
bool SignalProgram(int instance, int signal);

// The launcher code for a start that failed with errno `err`.
int StartErrorCode(int err);

}  // namespace morvane
