// The ceiling of a file pass: N threads read a file with pread, each its
// own share in pieces of 128 KiB into a buffer of its own, and discard it.
// No cipher, no writing, no ordering: what reading the file costs at best.
//   morvane_pread_ceiling FILE [THREADS]     (default: every core)
// Prints the wall time of the reading in seconds; the process's own start
// counts in a measurement from outside, as it does for morvane-cli.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t Piece = 128 * 1024;
constexpr std::uint64_t Share = 1 << 20;  // taken a share at a time, as the pass takes segments

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [THREADS]\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const unsigned threads =
        argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::max(1u, std::thread::hardware_concurrency());
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::atomic<std::uint64_t> next{0};
    std::atomic<bool> failed{false};
    auto read = [&] {
        const auto buffer = std::make_unique_for_overwrite<char[]>(Piece);
        for (;;) {
            const std::uint64_t start = next.fetch_add(Share);
            if (start >= size) return;
            const std::uint64_t end = std::min(size, start + Share);
            for (std::uint64_t at = start; at < end; at += Piece) {
                const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(Piece, end - at));
                if (::pread(fd, buffer.get(), count, static_cast<off_t>(at)) != static_cast<ssize_t>(count))
                    failed = true;
            }
        }
    };
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> others;
    for (unsigned i = 1; i < threads; ++i) others.emplace_back(read);
    read();
    for (auto& t : others) t.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    if (failed) {
        std::fprintf(stderr, "%s: a read came short\n", argv[1]);
        return 1;
    }
    std::printf("%.6f\n", took.count());
    return 0;
}
