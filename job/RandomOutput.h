// Telling a decryption with a wrong password by its output.
//
// Without a check value in the files, a wrong password simply gives other
// bytes, and they look like uniform random data, while a right one gives
// back whatever the user encrypted. A chi-square test of the byte histogram
// tells the two apart, except for a plain text that was random itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace morvane {

// The byte histogram of a pass's output, fed as the pass writes.
class TByteHistogram {
public:
    // Fewer bytes than this (5 expected in each of the 256 classes) are too
    // few to judge.
    static constexpr std::uint64_t FewestToJudge = 5 * 256;
    // The chi-square value (255 degrees of freedom) that uniform random bytes
    // exceed with a probability of 0.1 %.
    static constexpr double Critical = 330.52;

    void Add(const std::uint8_t* data, std::size_t count);

    std::uint64_t Count() const { return total_; }
    double ChiSquare() const;
    // True when the bytes cannot be told from uniform random data at the
    // 0.1 % level, or are too few to judge.
    bool LooksRandom() const;

private:
    std::array<std::uint64_t, 256> counts_{};
    std::uint64_t total_ = 0;
};

// The output of a decryption looks like random data, and nobody confirmed
// that its source is to be wiped all the same: both files are kept.
class ERandomOutputError final : public Exception {
public:
    explicit ERandomOutputError(const std::string& source)
        : Exception("The output looks like random data; the password may be wrong. " + source + " was not wiped"),
          source_(source) {}
    const std::string& Source() const noexcept { return source_; }

private:
    std::string source_;
};

}  // namespace morvane
