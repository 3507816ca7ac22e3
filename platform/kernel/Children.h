// The record of the programs WinExec started and that have not yet ended.
//
// Each started program gets a detached thread that blocks in waitpid on that
// one process id and takes the entry out once the program has been reaped.
// Waiting on the id alone (never on any child) leaves the children of other
// parts of the process, such as a GUI library's, to their owners.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <future>

namespace morvane::kernel {

struct TReaper {
    std::promise<pid_t> Told;       // the process id, or -1 when the start failed
    std::shared_future<int> Ended;  // the wait status, once the program has been reaped
};

// Starts the thread that will reap one program; it waits until it is told
// the process id (or -1 when the start failed). Starting it before the
// program means that a program never runs without its reaper. Raises
// std::system_error when no thread can be started.
TReaper StartReaper();

// Enters a started program and hands its id to its reaper.
void Watch(pid_t pid, std::promise<pid_t>& reaper);

bool Running(pid_t pid);

// Sends `signal` to a started program that has not been reaped; false when
// it has ended (its id may then belong to another process) or kill failed.
bool Signal(pid_t pid, int signal);

}  // namespace morvane::kernel
