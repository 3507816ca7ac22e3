// The wipe routine: destroys one regular file.
//
// The content is overwritten in place with a pseudo-random pattern, written
// out as it goes and flushed to disk, and read back from the device (the
// given percentage of its blocks) against the pattern; then the file is renamed to random
// names of decreasing length in its folder, truncated to zero, flushed and
// unlinked, and the folder is flushed. A directory, device, FIFO, socket or
// symbolic link is refused and left as it is; so is a file with other hard
// links (their content would be destroyed too, while only this name goes)
// and a file that this user could overwrite but not rename and remove in
// its folder. The refusals come before anything is touched.
//
// In-place overwriting cannot reach copies the file system or the device
// keep elsewhere: copy-on-write and log-structured file systems, data
// journaling, SSD wear levelling and spare blocks, snapshots and backups.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "wipe/Pattern.h"

namespace morvane {

namespace wipe {

// An open descriptor, closed with its owner.
class TDescriptor {
public:
    TDescriptor() = default;
    ~TDescriptor() { Reset(-1); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    void Reset(int fd);
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace wipe

// A wipe failed. Message(): "PATH: what failed: reason".
class EWipeError : public Exception {
public:
    EWipeError(const std::string& path, const std::string& what, const std::string& reason)
        : Exception(path + ": " + what + ": " + reason), path_(path) {}
    const std::string& Path() const noexcept { return path_; }

protected:
    struct TWholeMessage {};
    EWipeError(const std::string& path, const std::string& message, TWholeMessage) : Exception(message), path_(path) {}

private:
    std::string path_;
};

// The file has other names: "NAME has N other hard links; wiping would
// destroy their content too" ("1 other hard link" for one).
class EWipeLinkedError final : public EWipeError {
public:
    EWipeLinkedError(const std::string& path, unsigned long others)
        : EWipeError(path,
                     path + " has " + std::to_string(others) +
                         (others == 1 ? " other hard link" : " other hard links") +
                         "; wiping would destroy their content too",
                     TWholeMessage{}) {}
};

// Somebody else has the file open under a lock (a pass reading it, another
// wipe): "NAME is in use". Nothing was touched.
class EWipeInUseError final : public EWipeError {
public:
    explicit EWipeInUseError(const std::string& path) : EWipeError(path, path + " is in use", TWholeMessage{}) {}
};

// The wipe was asked to stop and did, between two of its steps:
// "NAME: stopped: " and what that left of the file.
class EWipeStoppedError final : public EWipeError {
public:
    EWipeStoppedError(const std::string& path, const std::string& state) : EWipeError(path, "stopped", state) {}
};

// The file was overwritten and removed, but did not read back as written.
class EWipeVerifyError final : public EWipeError {
public:
    EWipeVerifyError(const std::string& path, const std::string& reason)
        : EWipeError(path, "verification failed", reason + "; the file was removed") {}
};

// A file as the kernel knows it, whatever name it is reached by.
struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Destroys the regular file `path`, reading back `verifyPercent` (0 to 100)
// percent of it. Raises EWipeError; EWipeVerifyError when the file is gone
// but the read-back found a difference or could not be done.
// `progress`, when set, hears the bytes done and to do after each write and
// read-back (the read-back counts as more bytes to do). `stopped`, when set,
// is asked between the steps whether to stop (EWipeStoppedError).
// `expected`, when set, is the file the caller found at `path` earlier: any
// other file the name now leads to (a folder on the way swapped for a link)
// is refused untouched.
void WipeFile(const std::string& path, unsigned verifyPercent,
              const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {},
              const std::function<bool()>& stopped = {}, const std::optional<TFileId>& expected = {});

// Raises the refusal that WipeFile would give `path` before touching it (not
// a regular file, other hard links, a folder that keeps it), without opening
// it; nothing when the wipe may go ahead.
void CheckWipeable(const std::string& path);

struct TVerifyResult {
    std::uint64_t Checked = 0;     // blocks read back
    std::uint64_t Mismatched = 0;  // of those, blocks that differ from the pattern
    int ReadError = 0;             // errno of a read that failed (the read-back stops there)
};

// The routine's phases, each usable on its own.
class TWipeFile {
public:
    // The unit of the pattern and of the read-back.
    static constexpr std::size_t BlockSize = 64 * 1024;

    // Opens the file for the wipe and holds it under an exclusive lock;
    // raises EWipeError when it cannot be opened or is not a regular file,
    // EWipeInUseError while somebody else holds a lock on it; refuses any
    // file but `expected` when that is set.
    explicit TWipeFile(std::string path, const std::optional<TFileId>& expected = {});
    TWipeFile(const TWipeFile&) = delete;
    TWipeFile& operator=(const TWipeFile&) = delete;

    // Overwrites the whole content with the pattern and flushes it to disk.
    // Asked to stop, it stops before the first write or after the write
    // under way, and says how much was overwritten.
    void Overwrite();
    // Reads back `percent` percent of the blocks, bypassing the page cache
    // where the file system allows: all of them for 100, for less an even
    // pseudo-random sample (one block drawn from each of as many equal runs),
    // none for 0.
    TVerifyResult Verify(unsigned percent);
    // Renames, truncates, flushes and unlinks the file, then flushes the
    // folder. Asked to stop while it renames, it gives the file its name back.
    void Remove();

    // After each write of Overwrite and each read of Verify: the bytes done
    // and the bytes of both phases, with VerifyPercent of the file read back.
    std::function<void(std::uint64_t done, std::uint64_t total)> OnProgress;
    unsigned VerifyPercent = 100;  // set by Verify; set it before Overwrite for true totals
    // Asked between the steps of each phase; true stops the wipe with
    // EWipeStoppedError, which tells what is left of the file.
    std::function<bool()> Stopped;

    std::uint64_t Size() const { return size_; }
    std::uint64_t Blocks() const { return (size_ + BlockSize - 1) / BlockSize; }

private:
    void Fail(const char* what, int err) const;
    void Report(std::uint64_t done) const;
    void CheckBlocks(std::uint64_t first, std::uint64_t count, std::uint64_t* expected, std::uint64_t* actual,
                     TVerifyResult& result);
    void Rename();
    bool RenameTo(const std::string& next);
    void SyncFolder();
    bool StopAsked() const { return Stopped && Stopped(); }
    [[noreturn]] void StopDestroyed() const;

    std::string path_;  // as given, for messages
    std::string name_;  // the file's current name in its folder
    std::string originalName_;
    wipe::TDescriptor folder_;
    wipe::TDescriptor fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::uint64_t size_ = 0;
    bool direct_ = false;  // the read-back bypasses the page cache
    wipe::TPattern pattern_{{}};
};

}  // namespace morvane
