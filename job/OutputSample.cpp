#include "job/OutputSample.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/WipeMemory.h"

namespace morvane {

void TByteHistogram::Add(const std::uint8_t* data, std::size_t count) {
    if (count == 0) return;
    std::size_t zeros = 0;
    while (zeros < count && data[count - 1 - zeros] == 0) ++zeros;
    trailingZeros_ = zeros == count ? trailingZeros_ + zeros : zeros;
    // A few bytes (a block at a time) go straight to the counters.
    if (count < 1024) {
        for (std::size_t i = 0; i < count; ++i) ++counts_[data[i]];
        total_ += count;
        return;
    }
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

void TByteHistogram::Clear() { *this = TByteHistogram(); }

TDistinctBlocks::TDistinctBlocks() : slots_(new std::uint64_t[std::size_t{1} << SlotBits]()) {}

// The set holds blocks of the plain text.
TDistinctBlocks::~TDistinctBlocks() {
    WipeMemory(slots_.get(), (std::size_t{1} << SlotBits) * sizeof(std::uint64_t));
    WipeMemory(partial_.data(), partial_.size());
    WipeMemory(&last_, sizeof last_);
}

void TDistinctBlocks::Add(const std::uint8_t* data, std::size_t count) {
    // Nothing to add may come without storage (an empty vector's data()),
    // which memcpy may not be given even for no bytes.
    if (count == 0 || used_ == MaxBlocks || examined_ >= ExamineLimit) return;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, ExamineLimit - examined_));
    examined_ += count;
    if (partialLength_ > 0) {
        const std::size_t n = std::min(count, BlockSize - partialLength_);
        std::memcpy(partial_.data() + partialLength_, data, n);
        partialLength_ += n;
        data += n;
        count -= n;
        if (partialLength_ < BlockSize) return;
        Block(partial_.data());
        partialLength_ = 0;
    }
    for (; count >= BlockSize && used_ < MaxBlocks; data += BlockSize, count -= BlockSize) Block(data);
    if (used_ == MaxBlocks) return;
    std::memcpy(partial_.data(), data, count);
    partialLength_ = count;
}

void TDistinctBlocks::Block(const std::uint8_t* block) {
    std::uint64_t value;
    std::memcpy(&value, block, BlockSize);
    if (value == last_ && (used_ != 0)) return;
    last_ = value;
    if (value == 0) {
        if (zeroSeen_) return;
        zeroSeen_ = true;
    } else {
        constexpr std::size_t mask = (std::size_t{1} << SlotBits) - 1;
        std::size_t slot = static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
        while (slots_[slot] != 0) {
            if (slots_[slot] == value) return;
            slot = (slot + 1) & mask;
        }
        slots_[slot] = value;
    }
    ++used_;
    sample_.Add(block, BlockSize);
}

bool RepeatsABlock(const std::uint8_t* data, std::size_t size) {
    const std::size_t blocks = std::min(size / TDistinctBlocks::BlockSize, TDistinctBlocks::MaxBlocks);
    TDistinctBlocks distinct;
    distinct.Add(data, blocks * TDistinctBlocks::BlockSize);
    return distinct.Sample().Count() < blocks * TDistinctBlocks::BlockSize;
}

}  // namespace morvane
