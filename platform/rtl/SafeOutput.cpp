#include "platform/rtl/SafeOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/PendingTemporaries.h"

namespace morvane {

namespace {

// Mode of every temporary file until it is complete.
constexpr mode_t PrivateMode = 0600;

std::atomic<bool> flushesDeferred{false};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for following a link (fs.protected_symlinks), applied
// whether or not the system has it switched on: in a sticky folder that
// others may write, only a link of this user or of the folder's owner is
// followed.
bool MayFollow(const std::string& link, const struct stat& st) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) return true;  // the open will tell
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || st.st_uid == ::geteuid() || st.st_uid == folder.st_uid;
}

std::string RandomSuffix() {
    unsigned char bytes[6];
    if (const TIoResult r = RandomFull(bytes, sizeof bytes); r.Error != 0) RaiseIoError(r.Error, "getrandom");
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (unsigned char b : bytes) s += digits[b % 36];
    return s;
}

// A fresh temporary name beside `target`.
std::string TemporaryName(const std::string& target) {
    std::string base = target.substr(target.rfind('/') + 1);
    if (base.size() > 200) base.resize(200);  // room for the suffix within NAME_MAX
    return FolderOf(target) + "/." + base + "." + RandomSuffix() + ".part";
}

// The process's umask, read without changing it (umask() would, for a
// moment, for every thread); the two calls only where /proc is missing.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// O_TMPFILE is missing on this file system (or kernel).
bool NoUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

}  // namespace

void DeferOutputFlushes(bool deferred) { flushesDeferred.store(deferred); }

TSafeOutput::TSafeOutput(std::string path) : path_(std::move(path)) {
    // Find what a write through the path reaches: a regular file to replace,
    // a new name, or something else to write directly.
    std::string current = path_;
    for (int depth = 0;; ++depth) {
        if (depth == 40) RaiseIoError(ELOOP, path_);
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) break;  // a new file (or the open below tells why not)
        if (S_ISLNK(st.st_mode)) {
            if (!MayFollow(current, st)) throw EInOutError(IoCode::FileAccessDenied, path_);
            struct stat reached {};
            if (::stat(current.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) break;  // written directly
            std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
            const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
            if (n < 0) RaiseIoError(errno, path_);
            link.resize(static_cast<std::size_t>(n));
            if (link[0] != '/') link.insert(0, FolderOf(current) + "/");
            current = std::move(link);
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            replaces_ = true;
            mode_ = st.st_mode & 07777;
            owner_ = st.st_uid;
            group_ = st.st_gid;
        } else {
            direct_ = true;
        }
        break;
    }
    target_ = current;

    if (!direct_) {
        struct stat st {};
        direct_ = ::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    }
    if (direct_) {
        // The kernel follows what is left of the chain (a /proc link to a pipe).
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) RaiseIoError(errno, path_);
        return;
    }
    if (!replaces_) {
        umask_ = CurrentUmask();
        mode_ = 0666 & ~umask_;
    }

    fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, PrivateMode);
    if (fd_ >= 0) {
        unnamed_ = true;
        return;
    }
    if (!NoUnnamedFiles(errno)) RaiseIoError(errno, path_);
    OpenNamedTemporary();
}

void TSafeOutput::OpenNamedTemporary() {
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = TemporaryName(target_);
        // Entered before it exists, so that no moment is left in which a
        // signal would find the file and not its name.
        pending_ = EnterPendingTemporary(temp_.c_str());
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, PrivateMode);
        if (fd_ < 0) {
            const int err = errno;
            LeavePendingTemporary(pending_);
            pending_ = -1;
            if (err != EEXIST || attempt == 100) {
                temp_.clear();
                RaiseIoError(err, path_);
            }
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
    LeavePendingTemporary(pending_);
    pending_ = -1;
}

void TSafeOutput::Write(const void* buffer, std::size_t count) {
    const std::uint64_t start = written_;
    const TIoResult r = WriteFull(fd_, buffer, count);
    written_ += r.Done;
    if (r.Error != 0) RaiseIoError(r.Error, path_);  // ENOSPC: "Disk full"
    // Start writing what is there to the disk now, so that the flush of
    // Commit finds little left to do and the disk works while the cipher
    // does (256 MiB on this machine's disk: DES 0.46 s without, 0.33 s with).
    // Only a hint: what it does not do, Commit's fsync does. Deferred
    // flushes leave the disk to the one flush at the end.
    if (!direct_ && !flushesDeferred.load())
        ::sync_file_range(fd_, static_cast<off_t>(start), static_cast<off_t>(written_ - start), SYNC_FILE_RANGE_WRITE);
}

void TSafeOutput::KeepModeOf(int source) {
    struct stat st {};
    if (replaces_ || direct_ || ::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) return;
    mode_ = st.st_mode & 0777 & ~umask_;
}

// Only a privileged process may give a file away, so the owner is best
// effort; the mode is what the user set on the old file. A file system
// that keeps no modes (one mounted with fixed ones) refuses the change, and
// the file then has the mode that file system gives every file.
void TSafeOutput::GiveFinalMode() {
    if (replaces_ && ::fchown(fd_, owner_, group_) != 0) { /* keep our own */
    }
    if (::fchmod(fd_, mode_) != 0 && errno != EPERM && errno != EOPNOTSUPP) RaiseIoError(errno, path_);
}

// The unnamed file gets a temporary name first: linkat cannot replace.
// Linking through /proc needs no privilege; AT_EMPTY_PATH serves where /proc
// is not mounted (and the process may use it).
void TSafeOutput::LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0;; ++attempt) {
        temp_ = TemporaryName(target_);
        pending_ = EnterPendingTemporary(temp_.c_str());
        int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW);
        if (rc != 0 && errno == ENOENT) rc = ::linkat(fd_, "", AT_FDCWD, temp_.c_str(), AT_EMPTY_PATH);
        if (rc == 0) return;
        const int err = errno;
        LeavePendingTemporary(pending_);
        pending_ = -1;
        temp_.clear();
        if (err != EEXIST || attempt == 100) RaiseIoError(err, path_);
    }
}

void TSafeOutput::Commit() {
    if (direct_) {
        const int fd = fd_;
        fd_ = -1;
        committed_ = true;
        if (::close(fd) != 0 && errno != EINTR) RaiseIoError(errno, path_);
        return;
    }
    GiveFinalMode();
    const bool flush = !flushesDeferred.load();
    if (flush && ::fsync(fd_) != 0) RaiseIoError(errno, path_);
    if (unnamed_) LinkUnnamed();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RaiseIoError(errno, path_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseIoError(errno, path_);
    temp_.clear();
    LeavePendingTemporary(pending_);
    pending_ = -1;
    committed_ = true;

    // The rename is durable only once the folder is on disk too.
    if (!flush) return;
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace morvane
