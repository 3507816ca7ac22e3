// What the judge of a decryption keeps of the output as it goes out: byte
// counts, in fixed memory whatever the size of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace morvane {

// How often each byte value occurs in a stream, and how many zero bytes end
// it (the zero padding of the block layout is at most 7 of them).
class TByteHistogram {
public:
    using TCounts = std::array<std::uint64_t, 256>;

    void Add(const std::uint8_t* data, std::size_t count);

    const TCounts& Counts() const { return counts_; }
    std::uint64_t Count() const { return total_; }
    std::uint64_t TrailingZeros() const { return trailingZeros_; }
    // Forgets every count, for a sample of text that is to be forgotten.
    void Clear();

private:
    TCounts counts_{};
    std::uint64_t total_ = 0;
    std::uint64_t trailingZeros_ = 0;
};

// The bytes of the first occurrence of each 8-byte block. In ECB a block
// that repeats in the plain text repeats in the cipher text, and a wrong key
// turns every copy into the same garbage block; only the distinct blocks
// tell anything of the key. The set is bounded: at most MaxBlocks distinct
// blocks, taken from the first ExamineLimit bytes of the stream (262144
// blocks: more would only slow the pass, measured in bench/VerdictBench).
class TDistinctBlocks {
public:
    static constexpr std::size_t BlockSize = 8;
    static constexpr std::size_t MaxBlocks = std::size_t{1} << 16;         // 512 KiB of sample
    static constexpr std::uint64_t ExamineLimit = std::uint64_t{2} << 20;  // 2 MiB

    TDistinctBlocks();
    ~TDistinctBlocks();
    TDistinctBlocks(const TDistinctBlocks&) = delete;
    TDistinctBlocks& operator=(const TDistinctBlocks&) = delete;

    void Add(const std::uint8_t* data, std::size_t count);
    const TByteHistogram& Sample() const { return sample_; }

private:
    void Block(const std::uint8_t* block);

    // Open addressing with twice the slots that can be used; 0 marks an
    // empty slot, so the block of eight zero bytes is kept apart.
    static constexpr std::size_t SlotBits = 17;
    std::unique_ptr<std::uint64_t[]> slots_;
    std::size_t used_ = 0;
    bool zeroSeen_ = false;
    std::uint64_t last_ = 0;  // the block before: runs of one block cost no lookup
    std::uint64_t examined_ = 0;
    std::array<std::uint8_t, BlockSize> partial_{};
    std::size_t partialLength_ = 0;
    TByteHistogram sample_;
};

// True when one of the first MaxBlocks 8-byte blocks of `data` repeats: no
// file written in CBC or CFB does (a chance of 2^-31 in its first 512 KiB).
bool RepeatsABlock(const std::uint8_t* data, std::size_t size);

}  // namespace morvane
