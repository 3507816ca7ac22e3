// An output file that appears only when it is complete.
//
// The bytes go to a new temporary file in the output's folder; Commit flushes
// it to disk and renames it over the output. Until then an existing output
// is untouched, and a TSafeOutput destroyed without Commit removes its
// temporary file. The new file takes the permissions (and, where allowed,
// the owner) of the file it replaces, or 0666 less the umask. An output that
// is a symbolic link is replaced at its target; one that exists and is not a
// regular file (a device, a FIFO) is written directly.
#pragma once

#include <cstddef>
#include <string>

namespace morvane {

class TSafeOutput {
public:
    explicit TSafeOutput(std::string path);
    ~TSafeOutput();
    TSafeOutput(const TSafeOutput&) = delete;
    TSafeOutput& operator=(const TSafeOutput&) = delete;

    // Writes all `count` bytes or raises EInOutError (101 when the disk is full).
    void Write(const void* buffer, std::size_t count);
    // Makes the output final.
    void Commit();

    const std::string& Path() const { return path_; }

private:
    void Discard() noexcept;

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file finally replaced
    std::string temp_;    // empty when writing directly
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace morvane
