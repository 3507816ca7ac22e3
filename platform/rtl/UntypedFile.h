// Untyped files with one-byte records, as the run time offers them: open an
// existing file for reading and writing, create or truncate one, read and
// write blocks with counts, close. Every failure raises EInOutError. Offsets
// are 64-bit.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/NameWalk.h"

namespace morvane {

class TUntypedFile {
public:
    TUntypedFile() = default;
    ~TUntypedFile();  // closes a file still open, silently
    TUntypedFile(const TUntypedFile&) = delete;
    TUntypedFile& operator=(const TUntypedFile&) = delete;

    // Opens an existing file for reading and writing (the run time's default).
    void Reset(const std::string& path);
    // The same, reporting the run time's I/O result (0 = opened) instead of raising.
    int TryReset(const std::string& path);
    // Creates the file, or truncates an existing one, for reading and writing.
    void Rewrite(const std::string& path);

    // Opens the source of a pass. A regular file opens for reading and
    // writing (so a read-only one is refused, as the run time's default
    // open does), or for reading only with `regularReadOnly`; anything else
    // (a FIFO, a device) opens for reading only, since a process that holds
    // a FIFO's writing end itself never sees its end. A regular file is
    // held under a shared lock until it is closed; EFileInUseError while a
    // wipe holds it. The links on the way are followed only as NameWalk
    // allows; a refused one is "File access denied".
    void ResetSource(const std::string& path, bool regularReadOnly = false);
    // The same check without keeping the file open, reporting the run
    // time's I/O result (0 = it would open); it never waits for a FIFO's writer.
    static int TrySource(const std::string& path, bool regularReadOnly = false);
    // Takes a descriptor that is already open (standard input) as the
    // source, read from where it stands: a duplicate is kept, so the
    // caller's stays open and their shared position moves on as it is read.
    // `name` names it in messages.
    void AdoptSource(int fd, const std::string& name);
    // Raises ESourceChangedError when the open file is regular and its size,
    // its modification or its change time is not what it was at the open,
    // or, for a file of true size, what was read of it (`read` bytes) is not
    // that size: a change of the same size shows in the times.
    void CheckReadWhole(std::uint64_t read) const;

    // Reads up to `count` bytes; fewer only at the end of the file.
    std::size_t BlockRead(void* buffer, std::size_t count);
    // The same at `offset`, leaving the file position alone; several threads
    // may read at once, also the same bytes twice.
    std::size_t BlockReadAt(void* buffer, std::size_t count, std::uint64_t offset);
    // Writes `count` bytes; returns how many were stored (fewer when the disk is full).
    std::size_t BlockWrite(const void* buffer, std::size_t count);
    // Size of the open file in bytes (0 for what has no true size).
    std::uint64_t FileSize() const;
    // A regular file, as opposed to a pipe, a device or a terminal.
    bool IsRegular() const;
    // A regular file opened by name whose reads agree with its size, unlike
    // those of /proc and /sys: the one kind of source that may be read at
    // offsets, in parts at once.
    bool HasTrueSize() const { return trueSize_; }
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    void Open(const std::string& path, int flags);
    // Opens `opened` (the walked form of `path`).
    void Open(const std::string& path, int flags, const std::string& opened);
    void Take(int fd, const std::string& path);
    bool ReadsAgreeWithSize() const;
    static int SourceFlags(const std::string& path, bool regularReadOnly);
    static int NoFollow(const TWalkedPath& walk);

    int fd_ = -1;
    std::string path_;
    bool regular_ = false;
    bool trueSize_ = false;
    std::uint64_t sizeAtOpen_ = 0;
    timespec modified_{}, changed_{};
};

}  // namespace morvane
