#include "wipe/Wipe.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/rtl/FileKind.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/NameWalk.h"

namespace morvane {

namespace {

// Blocks per write: large writes keep the cost near one pass over the file.
constexpr std::size_t WriteBlocks = 16;

// Characters of the random names the file passes through before it is unlinked.
constexpr char NameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string Reason(int err) { return std::strerror(err); }

std::string KindOf(mode_t mode) { return std::string("it is ") + FileKind(mode); }

// Sends the written pieces to the device while the next ones are made, so
// that the closing flush has little left to wait for: each piece's
// writeback starts as soon as it is written, and the writer waits for the
// piece Ahead before it, which keeps the device busy and the file's pages
// in the cache few. Where the system has no sync_file_range the pieces
// wait for the closing flush.
class TWriteback {
public:
    explicit TWriteback(int fd) : fd_(fd) {}

    // After the write of `length` bytes at `offset`; an errno when the
    // writeback failed.
    int Written(std::uint64_t offset, std::size_t length) {
        if (!available_) return 0;
        int err = Range(offset, length, SYNC_FILE_RANGE_WRITE);
        TPiece& slot = pieces_[next_++ % Ahead];  // the piece Ahead before, if any
        if (err == 0 && slot.length != 0) {
            err = Range(slot.offset, slot.length,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            // Written out, its pages are clean: they leave the cache now,
            // while the device works, and not all at once before the
            // read-back.
            if (err == 0)
                ::posix_fadvise(fd_, static_cast<off_t>(slot.offset), static_cast<off_t>(slot.length),
                                POSIX_FADV_DONTNEED);
        }
        slot = {offset, length};
        if (err == ENOSYS || err == EINVAL || err == ESPIPE) {
            available_ = false;
            return 0;
        }
        return err;
    }

private:
    static constexpr std::size_t Ahead = 8;
    struct TPiece {
        std::uint64_t offset = 0;
        std::size_t length = 0;
    };

    int Range(std::uint64_t offset, std::size_t length, unsigned flags) const {
        return ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), flags) == 0 ? 0 : errno;
    }

    int fd_;
    bool available_ = true;
    std::size_t next_ = 0;
    TPiece pieces_[Ahead];
};

// Reads that bypass the page cache (O_DIRECT) take buffers, offsets and
// lengths in whole device blocks; no device has larger ones than this.
constexpr std::size_t DirectUnit = 4096;

struct TAlignedDelete {
    void operator()(std::uint64_t* p) const { ::operator delete[](p, std::align_val_t{DirectUnit}); }
};
using TBlockBuffer = std::unique_ptr<std::uint64_t[], TAlignedDelete>;

// Buffers of 64-bit pattern words, aligned for direct reads.
TBlockBuffer BlockBuffer(std::size_t blocks) {
    return TBlockBuffer(new (std::align_val_t{DirectUnit}) std::uint64_t[blocks * TWipeFile::BlockSize / 8]);
}

// Turns direct reads on or off for `fd`; false where the file system has none.
bool SetDirect(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

// The file is renamed and removed at the end: a folder that would not allow
// it must stop the wipe before the content is overwritten. In a sticky
// folder only the file's owner or the folder's may do it (or a privileged
// process).
void CheckFolder(const std::string& path, const std::string& folderPath, const struct stat& file) {
    if (::faccessat(AT_FDCWD, folderPath.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw EWipeError(path, "refused", "its folder does not let it be renamed and removed: " + Reason(errno));
    struct stat folder {};
    if (::stat(folderPath.c_str(), &folder) != 0) throw EWipeError(path, "cannot open its folder", Reason(errno));
    const uid_t me = ::geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && me != file.st_uid && me != folder.st_uid)
        throw EWipeError(path, "refused",
                         "its folder is sticky and neither the file nor the folder belongs to this user, so it "
                         "cannot be removed");
}

// The refusals that come before the file is opened. lstat, so that a device
// or FIFO is refused without being opened (opening some devices has effects
// of their own). Gives the file's status, its folder and its name there.
// The links on the way to the folder are followed only as the kernel's
// protection of shared sticky folders would (NameWalk).
struct stat Inspect(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const std::string refused = WalkPath(folder).Refused; !refused.empty())
        throw EWipeError(path, "refused", refused + " is another user's link in a shared sticky folder");
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) throw EWipeError(path, "cannot open", Reason(errno));
    if (!S_ISREG(named.st_mode)) throw EWipeError(path, "refused", KindOf(named.st_mode));
    if (named.st_nlink > 1) throw EWipeLinkedError(path, named.st_nlink - 1);
    CheckFolder(path, folder, named);
    return named;
}

}  // namespace

void wipe::TDescriptor::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

TWipeFile::TWipeFile(std::string path, const std::optional<TFileId>& expected) : path_(std::move(path)) {
    std::string folder;
    const struct stat named = Inspect(path_, folder, name_);

    folder_.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_.Get() < 0) Fail("cannot open its folder", errno);
    fd_.Reset(::openat(folder_.Get(), name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd_.Get() < 0) Fail("cannot open", errno);

    // The open descriptor decides: the name may have changed since lstat.
    struct stat opened {};
    if (::fstat(fd_.Get(), &opened) != 0) Fail("cannot open", errno);
    if (!S_ISREG(opened.st_mode)) throw EWipeError(path_, "refused", KindOf(opened.st_mode));
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        throw EWipeError(path_, "refused", "the file was replaced while it was opened");
    if (expected && (opened.st_dev != expected->Device || opened.st_ino != expected->Inode))
        throw EWipeError(path_, "refused", "the name leads to another file than the one found there before");
    if (opened.st_nlink > 1) throw EWipeLinkedError(path_, opened.st_nlink - 1);
    // Nobody may read the file while it is overwritten: what they read would
    // be neither the file nor the pattern.
    if (const int err = TryLockFile(fd_.Get(), true); err != 0) {
        if (err == EWOULDBLOCK) throw EWipeInUseError(path_);
        Fail("cannot lock", err);
    }
    const int flags = ::fcntl(fd_.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd_.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) Fail("cannot open", errno);

    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    originalName_ = name_;
    size_ = static_cast<std::uint64_t>(opened.st_size);
    if (!wipe::TPattern::FromSystem(pattern_)) Fail("cannot seed the pattern", errno);
}

void TWipeFile::Fail(const char* what, int err) const { throw EWipeError(path_, what, Reason(err)); }

void TWipeFile::Report(std::uint64_t done) const {
    if (OnProgress) OnProgress(done, size_ + size_ * VerifyPercent / 100);
}

void TWipeFile::Overwrite() {
    const auto buffer = BlockBuffer(WriteBlocks);
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.get());
    TWriteback writeback(fd_.Get());
    for (std::uint64_t block = 0; block < Blocks(); block += WriteBlocks) {
        const std::uint64_t offset = block * BlockSize;
        if (StopAsked()) {
            if (offset == 0) throw EWipeStoppedError(path_, "nothing was overwritten; the file is whole");
            throw EWipeStoppedError(path_, "the file is already partly destroyed (" + std::to_string(offset) + " of " +
                                               std::to_string(size_) + " bytes were overwritten)");
        }
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(WriteBlocks * BlockSize, size_ - offset));
        for (std::size_t done = 0, b = 0; done < length; done += BlockSize, ++b)
            pattern_.Fill(block + b, bytes + done, std::min(BlockSize, length - done));
        if (const TIoResult r = WriteFullAt(fd_.Get(), bytes, length, offset); r.Error != 0)
            Fail("cannot overwrite", r.Error);
        if (const int err = writeback.Written(offset, length); err != 0) Fail("cannot overwrite", err);
        Report(offset + length);
    }
    // The flush that counts: the writeback above promises nothing about the
    // device's own cache or the file's metadata.
    if (::fdatasync(fd_.Get()) != 0) Fail("cannot flush to disk", errno);
}

void TWipeFile::StopDestroyed() const {
    std::string state = "the file is already destroyed (all of its content was overwritten) but was not removed";
    if (name_ != originalName_) state += "; it is now named " + name_ + " in its folder";
    throw EWipeStoppedError(path_, state);
}

TVerifyResult TWipeFile::Verify(unsigned percent) {
    VerifyPercent = std::min(percent, 100u);
    TVerifyResult result;
    const std::uint64_t blocks = Blocks();
    const std::uint64_t wanted = percent >= 100 ? blocks : (blocks * percent + 99) / 100;
    if (wanted == 0) return result;

    // The reads come from the device: they bypass the page cache where the
    // file system allows, and else find none of the file there, as clean
    // pages (all of them after the flush) leave it.
    ::posix_fadvise(fd_.Get(), 0, 0, POSIX_FADV_DONTNEED);
    direct_ = SetDirect(fd_.Get(), true);
    // Writes go through the cache again however the read-back ends.
    const struct TThroughCache {
        TWipeFile& file;
        ~TThroughCache() {
            if (file.direct_) SetDirect(file.fd_.Get(), false);
            file.direct_ = false;
        }
    } restore{*this};

    const auto expected = BlockBuffer(1);
    const auto actual = BlockBuffer(WriteBlocks);
    if (wanted == blocks) {
        for (std::uint64_t block = 0; block < blocks && result.ReadError == 0; block += WriteBlocks) {
            if (StopAsked()) StopDestroyed();
            CheckBlocks(block, std::min<std::uint64_t>(WriteBlocks, blocks - block), expected.get(), actual.get(),
                        result);
        }
    } else {
        wipe::TXoshiro chooser = pattern_.Chooser();
        for (std::uint64_t run = 0; run < wanted && result.ReadError == 0; ++run) {
            if (StopAsked()) StopDestroyed();
            const std::uint64_t first = run * blocks / wanted;
            const std::uint64_t end = (run + 1) * blocks / wanted;
            CheckBlocks(first + chooser.Below(end - first), 1, expected.get(), actual.get(), result);
        }
    }
    return result;
}

// Reads `count` blocks from `first` in one go and compares each with the pattern.
void TWipeFile::CheckBlocks(std::uint64_t first, std::uint64_t count, std::uint64_t* expected, std::uint64_t* actual,
                            TVerifyResult& result) {
    const std::uint64_t offset = first * BlockSize;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(count * BlockSize, size_ - offset));
    auto* want = reinterpret_cast<std::uint8_t*>(expected);
    auto* got = reinterpret_cast<std::uint8_t*>(actual);
    // A direct read asks for whole device blocks, beyond the end of the file
    // at its last; a file system that refuses it after all is read through
    // the cache, from which the flushed file has gone.
    TIoResult r;
    if (direct_) {
        r = ReadFullAt(fd_.Get(), got, (length + DirectUnit - 1) / DirectUnit * DirectUnit, offset);
        if (r.Error == EINVAL && r.Done == 0) direct_ = !SetDirect(fd_.Get(), false);
    }
    if (!direct_) r = ReadFullAt(fd_.Get(), got, length, offset);
    if (r.Done < length) {
        result.ReadError = r.Error != 0 ? r.Error : EIO;  // a file cut short under us reads as an I/O error
        return;
    }
    for (std::size_t done = 0, b = 0; done < length; done += BlockSize, ++b) {
        const std::size_t part = std::min(BlockSize, length - done);
        pattern_.Fill(first + b, want, part);
        ++result.Checked;
        if (std::memcmp(want, got + done, part) != 0) ++result.Mismatched;
    }
    Report(size_ + std::min(size_, result.Checked * BlockSize));
}

void TWipeFile::Remove() {
    struct stat named {};
    if (::fstatat(folder_.Get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) Fail("cannot remove", errno);
    if (named.st_dev != device_ || named.st_ino != inode_)
        throw EWipeError(path_, "cannot remove", "the name now belongs to another file");

    Rename();
    if (::ftruncate(fd_.Get(), 0) != 0) Fail("cannot truncate", errno);
    if (::fsync(fd_.Get()) != 0) Fail("cannot flush to disk", errno);
    if (::unlinkat(folder_.Get(), name_.c_str(), 0) != 0) Fail("cannot remove", errno);
    SyncFolder();
}

// Random names of each length from the current one down to one character,
// the folder flushed after each, so that the file's name does not stay in
// the folder's blocks. An existing name is never replaced. Asked to stop,
// the file gets its own name back.
void TWipeFile::Rename() {
    wipe::TXoshiro gen = pattern_.Chooser();
    gen.Next();  // a stream apart from the read-back choices
    for (std::size_t length = name_.size(); length > 0; --length) {
        if (StopAsked()) {
            if (name_ != originalName_ && RenameTo(originalName_)) SyncFolder();
            StopDestroyed();
        }
        for (int attempt = 0;; ++attempt) {
            std::string next(length, ' ');
            for (char& c : next) c = NameCharacters[gen.Below(sizeof NameCharacters - 1)];
            if (RenameTo(next)) break;
            // Short names may all be taken; that length is then skipped.
            if (errno == EEXIST && attempt < 20) continue;
            if (errno == EEXIST) break;
            Fail("cannot rename", errno);
        }
        SyncFolder();
    }
}

// Renames the file within its folder unless `next` is taken; errno tells
// why not.
bool TWipeFile::RenameTo(const std::string& next) {
    int rc = ::renameat2(folder_.Get(), name_.c_str(), folder_.Get(), next.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
        // No RENAME_NOREPLACE on this file system: look first.
        struct stat taken {};
        if (::fstatat(folder_.Get(), next.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
        } else if (errno == ENOENT) {
            rc = ::renameat(folder_.Get(), name_.c_str(), folder_.Get(), next.c_str());
        }
    }
    if (rc != 0) return false;
    name_ = next;
    return true;
}

void TWipeFile::SyncFolder() {
    if (::fsync(folder_.Get()) != 0) Fail("cannot flush the folder", errno);
}

void CheckWipeable(const std::string& path) {
    std::string folder, name;
    Inspect(path, folder, name);
}

void WipeFile(const std::string& path, unsigned verifyPercent,
              const std::function<void(std::uint64_t done, std::uint64_t total)>& progress,
              const std::function<bool()>& stopped, const std::optional<TFileId>& expected) {
    TWipeFile file(path, expected);
    file.OnProgress = progress;
    file.Stopped = stopped;
    file.VerifyPercent = std::min(verifyPercent, 100u);
    file.Overwrite();
    const TVerifyResult verified = file.Verify(verifyPercent);
    file.Remove();
    if (verified.ReadError != 0) throw EWipeVerifyError(path, "cannot read back: " + Reason(verified.ReadError));
    if (verified.Mismatched != 0)
        throw EWipeVerifyError(path, std::to_string(verified.Mismatched) + " of " + std::to_string(verified.Checked) +
                                         " blocks read back differently");
}

}  // namespace morvane
