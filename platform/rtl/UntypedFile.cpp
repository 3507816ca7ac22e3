#include "platform/rtl/UntypedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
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

std::size_t TUntypedFile::BlockRead(void* buffer, std::size_t count) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseIoError(errno, path_);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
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
