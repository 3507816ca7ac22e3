// Named temporary files in flight, for a signal handler to remove.
//
// Where the file system has no unnamed files, an output is written under a
// temporary name until it is complete. A signal that ends the process would
// leave that file (and the plain text in it) behind, so TSafeOutput enters
// each such name here while it exists, and a handler calls
// RemovePendingTemporaries. The table has a fixed number of slots and takes
// no lock; a name that finds no free slot is simply not entered.
#pragma once

#include <vector>

namespace morvane {

// Enters `path`; returns its slot, or -1 when it could not be entered.
int EnterPendingTemporary(const char* path) noexcept;
// Takes the entry out again (-1 does nothing).
void LeavePendingTemporary(int slot) noexcept;

// Unlinks every entered file. Async-signal-safe.
void RemovePendingTemporaries() noexcept;

// A signal handler: removes the pending temporaries, then lets the signal's
// default action end the process (so that the parent sees the signal).
void RemoveTemporariesAndReraise(int signal) noexcept;

// The signals whose default action ends the process (signal(7)), the
// real-time ones included: those a program that writes named temporaries
// must catch.
std::vector<int> EndingSignals();

}  // namespace morvane
