#include "job/RandomOutput.h"

namespace morvane {

void TByteHistogram::Add(const std::uint8_t* data, std::size_t count) {
    // Four histograms side by side, so that runs of one byte value do not
    // wait on the same counter; they are summed right after.
    std::array<std::array<std::uint32_t, 256>, 4> part{};
    while (count > 0) {
        const std::size_t n = count < (1u << 30) ? count : (1u << 30);  // no counter overflows
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++part[0][data[i]];
            ++part[1][data[i + 1]];
            ++part[2][data[i + 2]];
            ++part[3][data[i + 3]];
        }
        for (; i < n; ++i) ++part[0][data[i]];
        for (std::size_t b = 0; b < 256; ++b) {
            counts_[b] += std::uint64_t{part[0][b]} + part[1][b] + part[2][b] + part[3][b];
            part[0][b] = part[1][b] = part[2][b] = part[3][b] = 0;
        }
        total_ += n;
        data += n;
        count -= n;
    }
}

double TByteHistogram::ChiSquare() const {
    if (total_ == 0) return 0;
    const double expected = static_cast<double>(total_) / 256;
    double sum = 0;
    for (const std::uint64_t c : counts_) {
        const double d = static_cast<double>(c) - expected;
        sum += d * d;
    }
    return sum / expected;
}

bool TByteHistogram::LooksRandom() const { return total_ < FewestToJudge || ChiSquare() < Critical; }

}  // namespace morvane
