/*
 * Moves a whole buffer through system calls that may each do only part of it. The public functions
 * differ only in the step they hand to one shared loop, which passes in the bytes done so far, and
 * in the error reported when a step does nothing. The partial count survives an error.
 */
#include "platform/rtl/FullIo.h"

#include <sys/random.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace morvane {

namespace {

// Calls `step(done)` until `count` bytes are done, a call fails with other
// than EINTR, or one does nothing (the end of a file; `none` is then the
// error, 0 for reads).
template <class Step>
TIoResult Whole(std::size_t count, int none, Step step) {
    TIoResult result;
    // A count of 0 makes no system call and returns Done 0 with Error 0.
    while (result.Done < count) {
        const ssize_t n = step(result.Done);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.Error = errno;
            break;
        }
        if (n == 0) {
            result.Error = none;
            break;
        }
        // Only a positive n gets here, so the cast is exact and the remainder shrinks.
        result.Done += static_cast<std::size_t>(n);
    }
    return result;
}

}  // namespace

TIoResult ReadFull(int fd, void* buffer, std::size_t count) {
    auto* p = static_cast<char*>(buffer);
    return Whole(count, 0, [&](std::size_t done) { return ::read(fd, p + done, count - done); });
}

TIoResult ReadFullAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
    auto* p = static_cast<char*>(buffer);
    return Whole(count, 0, [&](std::size_t done) {
        // pread leaves the file position alone, so the offset must advance too: offset 100 with 30
        // bytes done continues at 130.
        return ::pread(fd, p + done, count - done, static_cast<off_t>(offset + done));
    });
}

TIoResult WriteFull(int fd, const void* buffer, std::size_t count) {
    const auto* p = static_cast<const char*>(buffer);
    return Whole(count, ENOSPC, [&](std::size_t done) { return ::write(fd, p + done, count - done); });
}

TIoResult WriteFullAt(int fd, const void* buffer, std::size_t count, std::uint64_t offset) {
    const auto* p = static_cast<const char*>(buffer);
    return Whole(count, ENOSPC, [&](std::size_t done) {
        return ::pwrite(fd, p + done, count - done, static_cast<off_t>(offset + done));
    });
}

TIoResult RandomFull(void* buffer, std::size_t count) {
    auto* p = static_cast<char*>(buffer);
    return Whole(count, EIO, [&](std::size_t done) { return ::getrandom(p + done, count - done, 0); });
}

}  // namespace morvane
