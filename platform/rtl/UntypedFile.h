// Untyped files with one-byte records, as the run time offers them: open an
// existing file for reading and writing, create or truncate one, read and
// write blocks with counts, close. Every failure raises EInOutError. Offsets
// are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

    // Reads up to `count` bytes; fewer only at the end of the file.
    std::size_t BlockRead(void* buffer, std::size_t count);
    // Writes `count` bytes; returns how many were stored (fewer when the disk is full).
    std::size_t BlockWrite(const void* buffer, std::size_t count);
    // Size of the open file in bytes (0 for what has no size).
    std::uint64_t FileSize() const;
    // A regular file, as opposed to a pipe, a device or a terminal.
    bool IsRegular() const;
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    void Open(const std::string& path, int flags);

    int fd_ = -1;
    std::string path_;
};

}  // namespace morvane
