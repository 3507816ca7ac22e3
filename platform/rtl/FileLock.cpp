/*
 * Takes flock locks without waiting, retrying when a signal interrupts the call; a source's reader
 * turns only a conflicting lock into an exception.
 */
#include "platform/rtl/FileLock.h"

#include <sys/file.h>

#include <cerrno>

namespace morvane {

int TryLockFile(int fd, bool exclusive) {
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

void LockSourceForReading(int fd, const std::string& path) {
    if (TryLockFile(fd, false) == EWOULDBLOCK) throw EFileInUseError(path);
}

}  // namespace morvane
