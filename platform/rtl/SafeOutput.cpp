#include "platform/rtl/SafeOutput.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IoCodes.h"

namespace morvane {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links, also a dangling one, to the path that a
// write through `path` would create or replace.
std::string LinkTarget(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) RaiseIoError(errno, path);
        link.resize(static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    RaiseIoError(ELOOP, path);
}

std::string RandomSuffix() {
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) RaiseIoError(errno, "getrandom");
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (unsigned char b : bytes) s += digits[b % 36];
    return s;
}

}  // namespace

TSafeOutput::TSafeOutput(std::string path) : path_(std::move(path)), target_(LinkTarget(path_)) {
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;

    if (exists && !S_ISREG(existing.st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) RaiseIoError(errno, path_);
        return;
    }

    const std::string folder = FolderOf(target_);
    std::string base = target_.substr(target_.rfind('/') + 1);
    if (base.size() > 200) base.resize(200);  // room for the suffix within NAME_MAX
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = folder + "/." + base + "." + RandomSuffix() + ".part";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            const int err = errno;
            temp_.clear();
            RaiseIoError(err, path_);
        }
    }

    if (exists) {
        // Best effort for the owner (only a privileged process may give a
        // file away); the mode is what the user set on the old file.
        if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) { /* keep our own */
        }
        if (::fchmod(fd_, existing.st_mode & 07777) != 0) {
            const int err = errno;
            Discard();
            RaiseIoError(err, path_);
        }
    }
}

TSafeOutput::~TSafeOutput() {
    if (!committed_) Discard();
}

void TSafeOutput::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void TSafeOutput::Write(const void* buffer, std::size_t count) {
    const auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RaiseIoError(errno, path_);
        if (n == 0) throw EInOutError(101, path_);
        p += n;
        count -= static_cast<std::size_t>(n);
    }
}

void TSafeOutput::Commit() {
    if (temp_.empty()) {
        const int fd = fd_;
        fd_ = -1;
        committed_ = true;
        if (::close(fd) != 0 && errno != EINTR) RaiseIoError(errno, path_);
        return;
    }
    if (::fsync(fd_) != 0) RaiseIoError(errno, path_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RaiseIoError(errno, path_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseIoError(errno, path_);
    temp_.clear();
    committed_ = true;

    // The rename is durable only once the folder is on disk too.
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace morvane
