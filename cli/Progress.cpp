/*
 * Draws a one-line progress display on standard error, overwritten in place. Both updates first
 * ask Due, which drops calls that come too soon and stamps last_; Rate measures up to that stamp,
 * so it has to run after Due. Each draw is noted for the signal code, which clears the line when a
 * signal ends the process.
 */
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
    // Rounded before the split, so that 59.6 gives 1:00 and not 0:60. There is no hour field: 3700
    // gives 61:40.
    const long s = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

TProgressLine::TProgressLine(bool wanted) : shown_(wanted && ::isatty(STDERR_FILENO) == 1) {}

bool TProgressLine::Due() {
    if (!shown_) return false;
    const auto now = Clock::now();
    // Until something is drawn, and again after Clear, the wait does not apply.
    if (drawn_ && now - last_ < Refresh) return false;
    last_ = now;
    return true;
}

double TProgressLine::Rate(std::uint64_t done) const {
    const double seconds = std::chrono::duration<double>(last_ - start_).count();
    return seconds > 0 ? static_cast<double>(done) / seconds : 0;
}

void TProgressLine::Update(std::uint64_t done, std::uint64_t total) {
    if (!Due()) return;
    const double rate = Rate(done);
    char text[96];
    if (total != 0) {
        // The min keeps the unsigned subtraction from wrapping when done passes total.
        const double left = rate > 0 ? static_cast<double>(total - std::min(done, total)) / rate : 0;
        std::snprintf(text, sizeof text, "\r%3u%%  %8.1f MB/s  %s left", static_cast<unsigned>(done * 100 / total),
                      rate / 1e6, MinutesSeconds(left).c_str());
    } else {
        std::snprintf(text, sizeof text, "\r%10.1f MB  %8.1f MB/s", static_cast<double>(done) / 1e6, rate / 1e6);
    }
    // Noted before it shows: a signal that comes as soon as the line is on
    // the terminal must find it to clear.
    NoteProgressLine(true);
    // Erasing to the end of the line removes the tail of a longer text drawn before.
    Put(std::string(text) + "\033[K");
    drawn_ = true;
}

void TProgressLine::UpdateRun(std::size_t filesDone, std::size_t files, std::uint64_t done, std::uint64_t total) {
    if (!Due()) return;
    const double rate = Rate(done);
    const double left = rate > 0 ? static_cast<double>(total - std::min(done, total)) / rate : 0;
    // A run of no bytes at all, such as one of empty files, shows 100% instead of dividing by
    // zero.
    const unsigned percent = total != 0 ? static_cast<unsigned>(std::min(done, total) * 100 / total) : 100;
    char text[128];
    std::snprintf(text, sizeof text, "\r%zu/%zu files  %3u%%  %8.1f MB/s  %s left", filesDone, files, percent,
                  rate / 1e6, MinutesSeconds(left).c_str());
    NoteProgressLine(true);
    Put(std::string(text) + "\033[K");
    drawn_ = true;
}

void TProgressLine::Clear() {
    // The destructor comes here again after an explicit Clear; drawn_ keeps that from writing
    // twice.
    if (!drawn_) return;
    NoteProgressLine(false);
    Put("\r\033[K");
    drawn_ = false;
}

}  // namespace morvane::cli
