#include "cli/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/Signals.h"

namespace morvane::cli {

namespace {

constexpr auto Refresh = std::chrono::milliseconds(100);

void Put(const std::string& text) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
}

std::string MinutesSeconds(double seconds) {
    const long s = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

TProgressLine::TProgressLine(bool wanted) : shown_(wanted && ::isatty(STDERR_FILENO) == 1) {}

void TProgressLine::Update(std::uint64_t done, std::uint64_t total) {
    if (!shown_) return;
    const auto now = Clock::now();
    if (drawn_ && now - last_ < Refresh) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;  // bytes a second
    char text[96];
    if (total != 0) {
        const double left = rate > 0 ? static_cast<double>(total - std::min(done, total)) / rate : 0;
        std::snprintf(text, sizeof text, "\r%3u%%  %8.1f MB/s  %s left", static_cast<unsigned>(done * 100 / total),
                      rate / 1e6, MinutesSeconds(left).c_str());
    } else {
        std::snprintf(text, sizeof text, "\r%10.1f MB  %8.1f MB/s", static_cast<double>(done) / 1e6, rate / 1e6);
    }
    // Noted before it shows: a signal that comes as soon as the line is on
    // the terminal must find it to clear.
    NoteProgressLine(true);
    Put(std::string(text) + "\033[K");
    drawn_ = true;
}

void TProgressLine::Clear() {
    if (!drawn_) return;
    NoteProgressLine(false);
    Put("\r\033[K");
    drawn_ = false;
}

}  // namespace morvane::cli
