// The password line reader: whatever a descriptor holds, it reads at most
// one line of at most 4096 bytes, without its line end, or refuses.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/Password.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("password", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) || ::lseek(fd, 0, SEEK_SET) != 0)
        __builtin_trap();
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::string firstLine = all.substr(0, all.find('\n'));
    try {
        const std::string line = morvane::cli::ReadPasswordLine(fd, "the fuzzer");
        if (line.size() > morvane::cli::MaxPasswordLine) __builtin_trap();
        if (line.find('\n') != std::string::npos) __builtin_trap();
        std::string expected = firstLine;
        if (!expected.empty() && expected.back() == '\r') expected.pop_back();
        if (line != expected) __builtin_trap();
    } catch (const morvane::Exception&) {
        if (firstLine.size() <= morvane::cli::MaxPasswordLine) __builtin_trap();
    }
    ::close(fd);
    return 0;
}
