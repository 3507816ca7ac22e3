// Whole reads and writes over POSIX descriptors: the loop around read,
// write, pread, pwrite and getrandom that retries an interrupted call and
// goes on after a short one, written once.
//
// Each reports how far it got and the errno that stopped it, so that every
// caller says the failure in its own words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

struct TIoResult {
    std::size_t Done = 0;  // bytes read or written
    int Error = 0;         // the errno that stopped the call; 0 when none did
};

// Reads until `count` bytes or the end of the file (Done < count, Error 0).
// A descriptor without data for now (O_NONBLOCK) ends it with EAGAIN.
TIoResult ReadFull(int fd, void* buffer, std::size_t count);
// The same at `offset`, leaving the file position alone.
TIoResult ReadFullAt(int fd, void* buffer, std::size_t count, std::uint64_t offset);

// Writes all `count` bytes. A write that stores nothing ends it with ENOSPC.
TIoResult WriteFull(int fd, const void* buffer, std::size_t count);
// The same at `offset`, leaving the file position alone.
TIoResult WriteFullAt(int fd, const void* buffer, std::size_t count, std::uint64_t offset);

// Fills `count` bytes from the system's random source (getrandom).
TIoResult RandomFull(void* buffer, std::size_t count);

}  // namespace morvane
