#include "platform/rtl/UntypedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/NameWalk.h"

namespace morvane {

TUntypedFile::~TUntypedFile() {
    if (fd_ >= 0) ::close(fd_);
}

void TUntypedFile::Open(const std::string& path, int flags, const std::string& opened) {
    if (fd_ >= 0) Close();
    const int fd = ::open(opened.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) RaiseIoError(errno, path);
    Take(fd, path);
}

void TUntypedFile::Open(const std::string& path, int flags) { Open(path, flags, path); }

void TUntypedFile::Take(int fd, const std::string& path) {
    fd_ = fd;
    path_ = path;
    struct stat st {};
    regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    sizeAtOpen_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
    modified_ = st.st_mtim;
    changed_ = st.st_ctim;
    trueSize_ = regular_ && ReadsAgreeWithSize();
}

// Files in /proc and /sys are regular but their sizes say nothing (0, or
// 4096 whatever they hold): the last byte must be where the size says and
// nothing after it.
bool TUntypedFile::ReadsAgreeWithSize() const {
    if (sizeAtOpen_ == 0) return false;
    char byte;
    const auto size = static_cast<off_t>(sizeAtOpen_);
    return ::pread(fd_, &byte, 1, size - 1) == 1 && ::pread(fd_, &byte, 1, size) == 0;
}

void TUntypedFile::AdoptSource(int fd, const std::string& name) {
    if (fd_ >= 0) Close();
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) RaiseIoError(errno, name);
    Take(copy, name);
    trueSize_ = false;  // it is read from where it stands, not from offset 0
}

void TUntypedFile::Reset(const std::string& path) { Open(path, O_RDWR); }

int TUntypedFile::TryReset(const std::string& path) {
    try {
        Reset(path);
        return 0;
    } catch (const EInOutError& e) {
        return e.ErrorCode();
    }
}

void TUntypedFile::Rewrite(const std::string& path) { Open(path, O_RDWR | O_CREAT | O_TRUNC); }

// The one place that decides how a source opens; `path` is as walked.
int TUntypedFile::SourceFlags(const std::string& path, bool regularReadOnly) {
    // A missing file or a folder fails as it always did.
    struct stat st {};
    const bool pipeOrDevice = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    return pipeOrDevice || regularReadOnly ? O_RDONLY : O_RDWR;
}

// A last component that the walk found to be no link is opened as such: a
// link put in its place meanwhile is not followed.
int TUntypedFile::NoFollow(const TWalkedPath& walk) { return walk.KernelLink ? 0 : O_NOFOLLOW; }

void TUntypedFile::ResetSource(const std::string& path, bool regularReadOnly) {
    const TWalkedPath walk = WalkLinks(path);
    const int flags = SourceFlags(walk.Path, regularReadOnly);
    Open(path, flags | O_NOCTTY | NoFollow(walk), walk.Path);
    // The name may have become a regular file between the look and the open.
    if (regular_ && flags == O_RDONLY && !regularReadOnly) Open(path, O_RDWR | NoFollow(walk), walk.Path);
}

int TUntypedFile::TrySource(const std::string& path, bool regularReadOnly) {
    TWalkedPath walk;
    try {
        walk = WalkLinks(path);
    } catch (const EInOutError& e) {
        return e.ErrorCode();
    }
    // Opening a FIFO and closing it again would let its writer go on and then
    // find no reader (SIGPIPE); opening a device may do something. A look at
    // the rights is all these need.
    struct stat st {};
    if (::stat(walk.Path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return ::access(walk.Path.c_str(), R_OK) == 0 ? 0 : IoCodeFromErrno(errno);
    const int fd = ::open(walk.Path.c_str(),
                          SourceFlags(walk.Path, regularReadOnly) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | NoFollow(walk));
    if (fd < 0) return IoCodeFromErrno(errno);
    return ::close(fd) == 0 || errno == EINTR ? 0 : IoCodeFromErrno(errno);
}

void TUntypedFile::CheckReadWhole(std::uint64_t read) const {
    if (!regular_) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) RaiseIoError(errno, path_);
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if ((trueSize_ && read != sizeAtOpen_) || static_cast<std::uint64_t>(st.st_size) != sizeAtOpen_ ||
        !same(st.st_mtim, modified_) || !same(st.st_ctim, changed_))
        throw ESourceChangedError(path_);
}

// Reads until `count` bytes or the end; `at` is an offset to read at, or
// negative for the file position.
std::size_t TUntypedFile::ReadFully(void* buffer, std::size_t count, std::int64_t at) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = at < 0
                              ? ::read(fd_, p + done, count - done)
                              : ::pread(fd_, p + done, count - done, static_cast<off_t>(at) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseIoError(errno, path_);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t TUntypedFile::BlockRead(void* buffer, std::size_t count) { return ReadFully(buffer, count, -1); }

std::size_t TUntypedFile::BlockReadAt(void* buffer, std::size_t count, std::uint64_t offset) {
    return ReadFully(buffer, count, static_cast<std::int64_t>(offset));
}

std::size_t TUntypedFile::BlockWrite(const void* buffer, std::size_t count) {
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A full disk shows as a short count, as the run time reports it.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
            RaiseIoError(errno, path_);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::uint64_t TUntypedFile::FileSize() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) RaiseIoError(errno, path_);
    return trueSize_ && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool TUntypedFile::IsRegular() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) RaiseIoError(errno, path_);
    return S_ISREG(st.st_mode);
}

void TUntypedFile::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RaiseIoError(errno, path_);
}

}  // namespace morvane
