#include "platform/rtl/UntypedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"

namespace morvane {

TUntypedFile::~TUntypedFile() {
    if (fd_ >= 0) ::close(fd_);
}

void TUntypedFile::Open(const std::string& path, int flags) {
    if (fd_ >= 0) Close();
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) RaiseIoError(errno, path);
    fd_ = fd;
    path_ = path;
    struct stat st {};
    regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    sizeAtOpen_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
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

// The one place that decides how a source opens.
int TUntypedFile::SourceFlags(const std::string& path, bool regularReadOnly) {
    // A missing file or a folder fails as it always did.
    struct stat st {};
    const bool pipeOrDevice = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    return pipeOrDevice || regularReadOnly ? O_RDONLY : O_RDWR;
}

void TUntypedFile::ResetSource(const std::string& path, bool regularReadOnly) {
    const int flags = SourceFlags(path, regularReadOnly);
    Open(path, flags | O_NOCTTY);
    // The name may have become a regular file between the look and the open.
    if (regular_ && flags == O_RDONLY && !regularReadOnly) Open(path, O_RDWR);
    // Held until Close: no wipe may overwrite what is being read.
    if (regular_) LockSourceForReading(fd_, path_);
}

int TUntypedFile::TrySource(const std::string& path, bool regularReadOnly) {
    // Opening a FIFO and closing it again would let its writer go on and then
    // find no reader (SIGPIPE); opening a device may do something. A look at
    // the rights is all these need.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return ::access(path.c_str(), R_OK) == 0 ? 0 : IoCodeFromErrno(errno);
    const int fd = ::open(path.c_str(), SourceFlags(path, regularReadOnly) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return IoCodeFromErrno(errno);
    return ::close(fd) == 0 || errno == EINTR ? 0 : IoCodeFromErrno(errno);
}

void TUntypedFile::CheckReadWhole(std::uint64_t read) const {
    if (!regular_) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) RaiseIoError(errno, path_);
    if (read != sizeAtOpen_ || static_cast<std::uint64_t>(st.st_size) != sizeAtOpen_) throw ESourceChangedError(path_);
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
    return S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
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
