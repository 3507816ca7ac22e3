#include "platform/rtl/UntypedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/NameWalk.h"

namespace morvane {

namespace {

// What the change check compares, asked of the file system itself: a FUSE
// mount answers a plain fstat from the kernel's cache, whose times for a
// file just written through it are not yet the file system's, and a file
// read right after it was written looked changed.
struct TFileState {
    bool Known = false;
    bool Regular = false;
    std::uint64_t Size = 0;
    timespec Modified{}, Changed{};
};

TFileState StateOf(int fd) {
    TFileState s;
    struct statx x {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME, &x) ==
        0) {
        s.Known = true;
        s.Regular = S_ISREG(x.stx_mode);
        s.Size = x.stx_size;
        s.Modified = {x.stx_mtime.tv_sec, static_cast<long>(x.stx_mtime.tv_nsec)};
        s.Changed = {x.stx_ctime.tv_sec, static_cast<long>(x.stx_ctime.tv_nsec)};
        return s;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return s;
    s.Known = true;
    s.Regular = S_ISREG(st.st_mode);
    s.Size = static_cast<std::uint64_t>(st.st_size);
    s.Modified = st.st_mtim;
    s.Changed = st.st_ctim;
    return s;
}

}  // namespace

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
    const TFileState st = StateOf(fd);
    regular_ = st.Known && st.Regular;
    sizeAtOpen_ = regular_ ? st.Size : 0;
    modified_ = st.Modified;
    changed_ = st.Changed;
    trueSize_ = regular_ && ReadsAgreeWithSize();
}

// Files in /proc and /sys are regular but their sizes say nothing (0, or
// 4096 whatever they hold): the last byte must be where the size says and
// nothing after it.
bool TUntypedFile::ReadsAgreeWithSize() const {
    if (sizeAtOpen_ == 0) return false;
    char byte;
    const TIoResult last = ReadFullAt(fd_, &byte, 1, sizeAtOpen_ - 1);
    const TIoResult beyond = ReadFullAt(fd_, &byte, 1, sizeAtOpen_);
    return last.Error == 0 && last.Done == 1 && beyond.Error == 0 && beyond.Done == 0;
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
    // Held until Close: no wipe may overwrite what is being read.
    if (regular_) LockSourceForReading(fd_, path_);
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
    const TFileState st = StateOf(fd_);
    if (!st.Known) RaiseIoError(errno, path_);
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if ((trueSize_ && read != sizeAtOpen_) || st.Size != sizeAtOpen_ || !same(st.Modified, modified_) ||
        !same(st.Changed, changed_))
        throw ESourceChangedError(path_);
}

std::size_t TUntypedFile::BlockRead(void* buffer, std::size_t count) {
    const TIoResult r = ReadFull(fd_, buffer, count);
    if (r.Error != 0) RaiseIoError(r.Error, path_);
    return r.Done;
}

std::size_t TUntypedFile::BlockReadAt(void* buffer, std::size_t count, std::uint64_t offset) {
    const TIoResult r = ReadFullAt(fd_, buffer, count, offset);
    if (r.Error != 0) RaiseIoError(r.Error, path_);
    return r.Done;
}

std::size_t TUntypedFile::BlockWrite(const void* buffer, std::size_t count) {
    const TIoResult r = WriteFull(fd_, buffer, count);
    // A full disk shows as a short count, as the run time reports it.
    if (r.Error != 0 && r.Error != ENOSPC && r.Error != EDQUOT && r.Error != EFBIG) RaiseIoError(r.Error, path_);
    return r.Done;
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
