#include "platform/rtl/SafeOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <set>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/NameWalk.h"
#include "platform/rtl/PendingTemporaries.h"
#include "platform/rtl/TemporaryNames.h"

namespace morvane {

namespace {

// Mode of every temporary file until it is complete.
constexpr mode_t PrivateMode = 0600;

std::atomic<bool> flushesDeferred{false};

// The sweep of stale temporaries is a courtesy of the process, once for each
// folder it writes in: for each output, a run over 10,000 files of one
// folder read that folder 10,000 times (8 s instead of 0.5 s).
void SweepOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    RemoveStaleTemporaries(folder);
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

// The file system cannot do what was asked (a flag of renameat2, hard links).
bool Unsupported(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM; }

// Writing an existing file in a shared sticky folder is refused as the
// kernel refuses opening it with O_CREAT there.
void CheckSharedFolder(const std::string& target, const struct stat& file, const std::string& path) {
    struct stat folder {};
    if (::stat(FolderOf(target).c_str(), &folder) == 0 && !MayWriteExisting(folder, file))
        throw EInOutError(IoCode::FileAccessDenied, path);
}

}  // namespace

void DeferOutputFlushes(bool deferred) { flushesDeferred.store(deferred); }

TSafeOutput::TSafeOutput(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {
    // Find what a write through the path reaches: a regular file to replace,
    // a new name, or something else to write directly.
    const TWalkedPath walk = WalkLinks(path_);
    target_ = walk.Path;
    struct stat st {};
    if (walk.KernelLink) {
        direct_ = true;  // the kernel follows what is left of the chain (a /proc link to a pipe)
    } else if (::lstat(target_.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) CheckSharedFolder(target_, st, path_);
        if (S_ISREG(st.st_mode)) {
            if (!replace_) throw EOutputExistsError(path_);
            replaces_ = true;
            mode_ = st.st_mode & 07777;
            owner_ = st.st_uid;
            group_ = st.st_gid;
        } else {
            direct_ = true;
        }
    }
    if (direct_) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) RaiseIoError(errno, path_);
        return;
    }
    if (!replaces_) {
        umask_ = CurrentUmask();
        mode_ = 0666 & ~umask_;
    }
    SweepOnce(FolderOf(target_));

    fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, PrivateMode);
    if (fd_ >= 0) {
        unnamed_ = true;
        LockTemporary(fd_);  // before it has a name, so no sweep ever finds it unlocked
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
            continue;
        }
        LockTemporary(fd_);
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
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void TSafeOutput::Write(const void* buffer, std::size_t count) {
    const TIoResult r = WriteFull(fd_, buffer, count);
    written_ += r.Done;
    if (r.Error != 0) RaiseIoError(r.Error, path_);  // ENOSPC: "Disk full"
    // Start writing what is there to the disk now, so that the flush of
    // Commit finds little left to do and the disk works while the cipher
    // does (256 MiB on this machine's disk: DES 0.46 s without, 0.33 s with).
    // Only a hint: what it does not do, Commit's fsync does. Once per 8 MiB:
    // each call costs some 100 us on the one thread that writes, and 1 MiB
    // writes each followed by one took 70 ms for 256 MiB against 59 ms.
    // Deferred flushes leave the disk to the one flush at the end.
    if (!direct_ && !flushesDeferred.load() && written_ - startedTo_ >= WritebackStep) {
        ::sync_file_range(fd_, static_cast<off_t>(startedTo_), static_cast<off_t>(written_ - startedTo_),
                          SYNC_FILE_RANGE_WRITE);
        startedTo_ = written_;
    }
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

// Linking through /proc needs no privilege; AT_EMPTY_PATH serves where /proc
// is not mounted (and the process may use it).
int TSafeOutput::LinkUnnamedAs(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT) rc = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    return rc == 0 ? 0 : errno;
}

// The unnamed file gets a temporary name first when it is to replace the
// output: linkat cannot replace.
void TSafeOutput::LinkUnnamed() {
    for (int attempt = 0;; ++attempt) {
        temp_ = TemporaryName(target_);
        pending_ = EnterPendingTemporary(temp_.c_str());
        const int err = LinkUnnamedAs(temp_);
        if (err == 0) return;
        LeavePendingTemporary(pending_);
        pending_ = -1;
        temp_.clear();
        if (err != EEXIST || attempt == 100) RaiseIoError(err, path_);
    }
}

// The temporary takes the output's name only if no file has it. Where the
// file system has no RENAME_NOREPLACE (FUSE), a hard link, which cannot
// replace either, stands in; where it has no hard links either, a look
// just before the rename is all that is left.
void TSafeOutput::PlaceWithoutReplacing() {
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) throw EOutputExistsError(path_);
    if (!Unsupported(errno)) RaiseIoError(errno, path_);
    if (::link(temp_.c_str(), target_.c_str()) == 0) {
        // Should the name not go, it is one more name of the output,
        // unlocked and in the temporaries' pattern: the next sweep takes it.
        ::unlink(temp_.c_str());
        return;
    }
    if (errno == EEXIST) throw EOutputExistsError(path_);
    if (!Unsupported(errno) && errno != EMLINK) RaiseIoError(errno, path_);
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) throw EOutputExistsError(path_);
    if (errno != ENOENT) RaiseIoError(errno, path_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseIoError(errno, path_);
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
    // The data must be on disk before the name is. An empty file has none:
    // the folder's flush below makes the file and its name durable at once,
    // one journal commit in place of two (on ext4, 1 to 10 ms each).
    const bool flush = !flushesDeferred.load();
    if (flush && written_ != 0 && ::fsync(fd_) != 0) RaiseIoError(errno, path_);
    if (unnamed_ && !replace_) {
        // Linked in under its final name at once, which fails if it is taken.
        const int err = LinkUnnamedAs(target_);
        if (err == EEXIST) throw EOutputExistsError(path_);
        if (err != 0) RaiseIoError(err, path_);
    } else {
        if (unnamed_) LinkUnnamed();
        // The lock stays with a second descriptor until the name is gone,
        // so that the close below still reports what it finds.
        lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RaiseIoError(errno, path_);
    if (!temp_.empty()) {
        if (replace_) {
            if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseIoError(errno, path_);
        } else {
            PlaceWithoutReplacing();
        }
        temp_.clear();
        LeavePendingTemporary(pending_);
        pending_ = -1;
    }
    committed_ = true;
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;

    // The new name is durable only once the folder is on disk too.
    if (!flush) return;
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace morvane
