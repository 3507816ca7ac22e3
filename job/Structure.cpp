#include "job/Structure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace morvane {

namespace {

constexpr double Infinite = std::numeric_limits<double>::infinity();

// Text: printable ASCII, tab, line feed, form feed, carriage return,
// backspace (the overstrike of formatted manual pages) and escape (their
// colours): 101 values. With every byte from 128 up: 229.
bool IsAsciiText(std::size_t b) {
    return (b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == '\b' || b == 0x1B;
}
constexpr double AsciiTextValues = 101;
constexpr double TextValues = 229;

// Code length in bits of the sample under the Krichevsky-Trofimov
// estimator over 256 symbols (add one half to every count).
double KtBits(const TByteHistogram& sample) {
    const double n = static_cast<double>(sample.Count());
    double lnP = std::lgamma(128.0) - std::lgamma(n + 128.0);
    const double half = std::lgamma(0.5);
    for (const std::uint64_t c : sample.Counts())
        if (c != 0) lnP += std::lgamma(static_cast<double>(c) + 0.5) - half;
    return -lnP / std::log(2.0);
}

// Code length of the sample as text of `values` possible bytes followed by
// 0 to 7 zero bytes (one of 8 paddings: 3 bits); infinite when it is not.
double TextBits(const TByteHistogram& sample, bool eightBit) {
    const auto& counts = sample.Counts();
    const std::uint64_t padding = sample.TrailingZeros();
    if (padding > 7 || counts[0] != padding) return Infinite;
    for (std::size_t b = 1; b < 256; ++b)
        if (counts[b] != 0 && !IsAsciiText(b) && !(eightBit && b >= 0x80)) return Infinite;
    const double text = static_cast<double>(sample.Count() - padding);
    return 3 + text * std::log2(eightBit ? TextValues : AsciiTextValues);
}

// One byte value throughout: 8 bits for the value.
double OneValueBits(const TByteHistogram& sample) {
    const auto& counts = sample.Counts();
    const auto values = std::count_if(counts.begin(), counts.end(), [](std::uint64_t c) { return c != 0; });
    return values == 1 ? 8 : Infinite;
}

// -log2 of the mean of 2^-bits over the models: the code length under the
// mixture with equal weights.
double MixtureBits(std::initializer_list<double> bits) {
    const double best = std::min(bits);
    double sum = 0;
    for (const double b : bits) sum += std::exp2(best - b);
    return best - std::log2(sum / static_cast<double>(bits.size()));
}

// The score of each byte value: log2 of its probability under the rest's
// frequencies (with the same one half added) over that of a random byte.
std::array<double, 256> Scores(const TByteHistogram& rest) {
    const double total = static_cast<double>(rest.Count()) + 128;
    std::array<double, 256> scores{};
    for (std::size_t b = 0; b < 256; ++b)
        scores[b] = std::log2(256 * (static_cast<double>(rest.Counts()[b]) + 0.5) / total);
    return scores;
}

double Score(const std::array<double, 256>& scores, const std::uint8_t* bytes, std::size_t size) {
    double sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += scores[bytes[i]];
    return sum;
}

// The probability that `size` random bytes score at least `score`: the
// distribution of the sum, worked out on a grid of 1/8 bit. Each byte's
// score is rounded up to the grid, so the figure errs on the high side.
double ChanceOfScore(const std::array<double, 256>& scores, std::size_t size, double score) {
    constexpr double Grid = 8;
    std::array<int, 256> steps{};
    for (std::size_t b = 0; b < 256; ++b) steps[b] = static_cast<int>(std::ceil(scores[b] * Grid));
    const int low = *std::min_element(steps.begin(), steps.end());
    const int high = *std::max_element(steps.begin(), steps.end());
    std::vector<double> one(static_cast<std::size_t>(high - low + 1));
    for (const int s : steps) one[static_cast<std::size_t>(s - low)] += 1.0 / 256;
    std::vector<double> sum{1.0};  // the distribution of the sum so far, from size x low on
    for (std::size_t i = 0; i < size; ++i) {
        std::vector<double> next(sum.size() + one.size() - 1);
        for (std::size_t a = 0; a < sum.size(); ++a)
            if (sum[a] != 0)
                for (std::size_t j = 0; j < one.size(); ++j) next[a + j] += sum[a] * one[j];
        sum.swap(next);
    }
    const long first = static_cast<long>(std::floor(score * Grid + 1e-9)) - static_cast<long>(size) * low;
    double chance = 0;
    for (std::size_t a = static_cast<std::size_t>(std::max(0L, first)); a < sum.size(); ++a) chance += sum[a];
    return std::min(1.0, chance);
}

struct TByteOrderMark {
    const char* Bytes;
    std::size_t Size;
};
constexpr TByteOrderMark ByteOrderMarks[] = {{"\xEF\xBB\xBF", 3}, {"\xFF\xFE", 2}, {"\xFE\xFF", 2}};

}  // namespace

double StructureBits(const TByteHistogram& sample) {
    if (sample.Count() == 0) return 0;
    const double random = 8 * static_cast<double>(sample.Count());
    return random -
           MixtureBits({KtBits(sample), OneValueBits(sample), TextBits(sample, false), TextBits(sample, true)});
}

// Two readings of the block: the rest's frequencies for every byte, or a
// byte order mark followed by bytes of the rest. The likelihood mixes them
// with equal weights; the evidence takes the better and pays a factor of 2
// for having looked twice.
TBlockFit FitOfBlock(const std::uint8_t* block, std::size_t size, const TByteHistogram& rest) {
    const auto scores = Scores(rest);
    const double plain = Score(scores, block, size);
    double chance = ChanceOfScore(scores, size, plain);
    double marked = -Infinite;
    for (const auto& mark : ByteOrderMarks) {
        if (size < mark.Size || std::memcmp(block, mark.Bytes, mark.Size) != 0) continue;
        const double tail = Score(scores, block + mark.Size, size - mark.Size);
        marked = 8.0 * static_cast<double>(mark.Size) + tail;
        chance = std::min(
            chance, std::exp2(-8.0 * static_cast<double>(mark.Size)) * ChanceOfScore(scores, size - mark.Size, tail));
    }
    const double best = std::max(plain, marked);
    TBlockFit fit;
    fit.Likelihood = best + std::log2((std::exp2(plain - best) + std::exp2(marked - best)) / 2);
    fit.Evidence = -std::log2(std::min(1.0, 2 * chance));
    return fit;
}

}  // namespace morvane
