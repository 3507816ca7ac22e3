// The ceiling of a wipe with read-back: what the device gives a program
// that overwrites a file in place and reads it back, and does nothing else.
// It writes the file's size in 1 MiB pieces (the wipe's) from one buffer,
// flushes them with fdatasync, drops the file from the page cache and reads
// it back in pieces of the same size, comparing nothing; bench/wipe_vs_shred.sh
// times it beside the wipe. With --remove it then truncates the file to
// nothing and unlinks it, as any wipe that removes the file must: the file
// system's cost of freeing the blocks.
//   morvane_wipe_ceiling [--remove] FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/rtl/FullIo.h"

namespace {

constexpr std::size_t Piece = 1 << 20;

int Fail(const char* path, const char* what, int err) {
    std::fprintf(stderr, "morvane_wipe_ceiling: %s: %s: %s\n", path, what, std::strerror(err));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool remove = argc == 3 && std::strcmp(argv[1], "--remove") == 0;
    if (argc != 2 && !remove) {
        std::fprintf(stderr, "usage: morvane_wipe_ceiling [--remove] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return Fail(path, "cannot open", errno);
    const auto size = static_cast<std::uint64_t>(st.st_size);

    std::vector<std::uint8_t> buffer(Piece);
    if (const morvane::TIoResult r = morvane::RandomFull(buffer.data(), buffer.size()); r.Error != 0)
        return Fail(path, "cannot fill the buffer", r.Error);
    for (std::uint64_t offset = 0; offset < size; offset += Piece) {
        const auto length = static_cast<std::size_t>(size - offset < Piece ? size - offset : Piece);
        if (const morvane::TIoResult r = morvane::WriteFullAt(fd, buffer.data(), length, offset); r.Error != 0)
            return Fail(path, "cannot write", r.Error);
    }
    if (::fdatasync(fd) != 0) return Fail(path, "cannot flush", errno);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    for (std::uint64_t offset = 0; offset < size; offset += Piece) {
        const auto length = static_cast<std::size_t>(size - offset < Piece ? size - offset : Piece);
        if (const morvane::TIoResult r = morvane::ReadFullAt(fd, buffer.data(), length, offset); r.Error != 0)
            return Fail(path, "cannot read", r.Error);
    }
    if (remove && (::ftruncate(fd, 0) != 0 || ::unlink(path) != 0)) return Fail(path, "cannot remove", errno);
    ::close(fd);
    return 0;
}
