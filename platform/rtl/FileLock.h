// Advisory locks (flock) between those who read a file and those who
// destroy it. A pass holds a shared lock on its source for as long as it
// reads it; a wipe takes an exclusive one before it touches a byte and
// refuses while anybody else holds either kind. The locks belong to the
// open file description, so two passes of one process lock apart, and a
// descriptor closed (or a process ended) lets go of its lock.
#pragma once

#include <string>

#include "platform/rtl/Exceptions.h"

namespace morvane {

// Somebody else holds a lock that excludes ours: "FILE is in use".
class EFileInUseError final : public Exception {
public:
    explicit EFileInUseError(const std::string& path) : Exception(path + " is in use") {}
};

// Takes a shared or an exclusive lock on `fd` without waiting. 0 when it
// is held, EWOULDBLOCK while a conflicting lock is held, or another errno
// (a file system without locks).
int TryLockFile(int fd, bool exclusive);

// The shared lock of a pass on its source `path`, open as `fd`. Raises
// EFileInUseError while a wipe holds the file. A file system that keeps no
// locks cannot hold a wipe's lock either, and the pass goes on there.
void LockSourceForReading(int fd, const std::string& path);

}  // namespace morvane
