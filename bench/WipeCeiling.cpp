// The ceiling of a wipe with read-back: what the device gives a program
// that overwrites a file in place and reads it back, and does nothing else.
// It writes the file's size in 1 MiB pieces (the wipe's) from one buffer,
// flushes them with fdatasync, drops the file from the page cache and reads
// it back in pieces of the same size, comparing nothing; bench/wipe_vs_shred.sh
// times it beside the wipe. Options:
//   --direct  reads past the page cache (O_DIRECT), as the wipe does where
//             the file system allows, instead of through it;
//   --remove  then truncates the file to nothing and unlinks it, as any wipe
//             that removes the file must: the file system's cost of freeing
//             the blocks.
//   morvane_wipe_ceiling [--direct] [--remove] FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/rtl/FullIo.h"

namespace {

constexpr std::size_t Piece = 1 << 20;
constexpr std::size_t DirectUnit = 4096;

int Fail(const char* path, const char* what, int err) {
    std::fprintf(stderr, "morvane_wipe_ceiling: %s: %s: %s\n", path, what, std::strerror(err));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool direct = false, remove = false;
    int arg = 1;
    for (; arg < argc - 1; ++arg) {
        const std::string_view option = argv[arg];
        if (option == "--direct") direct = true;
        else if (option == "--remove") remove = true;
        else break;
    }
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: morvane_wipe_ceiling [--direct] [--remove] FILE\n");
        return 2;
    }
    const char* path = argv[arg];
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return Fail(path, "cannot open", errno);
    const auto size = static_cast<std::uint64_t>(st.st_size);

    const std::unique_ptr<void, decltype(&std::free)> memory(std::aligned_alloc(DirectUnit, Piece), &std::free);
    auto* buffer = static_cast<std::uint8_t*>(memory.get());
    if (buffer == nullptr) return Fail(path, "cannot allocate", ENOMEM);
    if (const morvane::TIoResult r = morvane::RandomFull(buffer, Piece); r.Error != 0)
        return Fail(path, "cannot fill the buffer", r.Error);
    for (std::uint64_t offset = 0; offset < size; offset += Piece) {
        const auto length = static_cast<std::size_t>(size - offset < Piece ? size - offset : Piece);
        if (const morvane::TIoResult r = morvane::WriteFullAt(fd, buffer, length, offset); r.Error != 0)
            return Fail(path, "cannot write", r.Error);
    }
    if (::fdatasync(fd) != 0) return Fail(path, "cannot flush", errno);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    const int flags = ::fcntl(fd, F_GETFL);
    if (direct && (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0))
        return Fail(path, "cannot read past the page cache", errno);
    for (std::uint64_t offset = 0; offset < size; offset += Piece) {
        auto length = static_cast<std::size_t>(size - offset < Piece ? size - offset : Piece);
        const std::size_t wanted = length;
        if (direct) length = (length + DirectUnit - 1) / DirectUnit * DirectUnit;
        if (const morvane::TIoResult r = morvane::ReadFullAt(fd, buffer, length, offset); r.Done < wanted)
            return Fail(path, "cannot read", r.Error != 0 ? r.Error : EIO);
    }
    if (remove && (::ftruncate(fd, 0) != 0 || ::unlink(path) != 0)) return Fail(path, "cannot remove", errno);
    ::close(fd);
    return 0;
}
