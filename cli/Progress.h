// The progress line of morvane-cli on standard error: percent, speed and
// time left, refreshed at most ten times a second and cleared at the end.
// It shows only when standard error is a terminal and --quiet is not given.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace morvane::cli {

class TProgressLine {
public:
    explicit TProgressLine(bool wanted);
    ~TProgressLine() { Clear(); }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    // `total` 0: the size is not known (a pipe); the line then shows bytes.
    void Update(std::uint64_t done, std::uint64_t total);
    // Over a run of many files: files and bytes done of all.
    void UpdateRun(std::size_t filesDone, std::size_t files, std::uint64_t done, std::uint64_t total);
    void Clear();

private:
    bool Due();
    double Rate(std::uint64_t done) const;  // bytes a second since the start
    using Clock = std::chrono::steady_clock;
    bool shown_;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_{};
};

}  // namespace morvane::cli
