#include "cipher/des/Des.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "cipher/modes/Chaining.h"
#include "cipher/CpuLevel.h"
#include "cipher/des/DesDispatch.h"
#include "cipher/des/DesTableRounds.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

inline std::uint8_t GetBit(const std::uint8_t* bytes, int n) { return (bytes[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1; }

// The eight bytes of a block as the chaining loops hand them over (copied
// into a word in host order), as a big-endian word: first byte on top.
inline std::uint64_t BigEndian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
    return v;
}

// A block, eight bytes copied into a word in host order, into the rounds
// and out of them (cipher/des/DesTableRounds.h).
inline std::uint64_t EnterBlock(std::uint64_t v) {
    v = BigEndian(v);
    return des::Enter(static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v));
}

inline std::uint64_t LeaveBlock(std::uint64_t v) {
    std::uint32_t hi, lo;
    des::Leave(v, hi, lo);
    return BigEndian(std::uint64_t{hi} << 32 | lo);
}

template <bool Decrypt>
inline void TableBlock(std::uint8_t* block, const des::TableKeys& keys) {
    StoreBlock(block, LeaveBlock(des::Rounds<Decrypt>(EnterBlock(LoadBlock(block)), keys)));
}

// A bitsliced kernel and its batch. The end of a run that fills no whole
// batch goes through one batch filled up with zero blocks when it has at
// least partialFrom blocks; a shorter one goes on to the level below, and
// past the lowest to the table rounds. On Zen 3 a batch of either the
// portable or the AVX2 kernel costs as much as 12 to 13 blocks of table
// rounds; the AVX-512 kernel leaves the ends that one AVX2 batch can take
// to that one.
struct TSliceLevel {
    TDesSliceKernel run;
    std::size_t blocks;
    std::size_t partialFrom;
};

constexpr TSliceLevel PortableLevel{DesSlicePortable, 64, 13};
#if defined(MORVANE_X86_KERNELS)
constexpr TSliceLevel Avx2Level{DesSliceAvx2, 256, 13};
#endif
#if defined(MORVANE_X86_KERNELS)
constexpr TSliceLevel Avx512Level{DesSliceAvx512, 512, 257};
#endif

// The levels to try, widest first, for the running processor.
std::size_t SliceLevels(const TSliceLevel* (&levels)[3]) {
    std::size_t n = 0;
    switch (CpuLevel()) {
        case TCpuLevel::Avx512:
#if defined(MORVANE_X86_KERNELS)
            levels[n++] = &Avx512Level;
#endif
            [[fallthrough]];
        case TCpuLevel::Avx2:
#if defined(MORVANE_X86_KERNELS)
            levels[n++] = &Avx2Level;
            break;
#endif
            [[fallthrough]];
        case TCpuLevel::Portable: levels[n++] = &PortableLevel; break;
    }
    return n;
}

}  // namespace

TDES::TDES() { BlockSize = 8; }

TDES::~TDES() {
    WipeMemory(SubKeys, sizeof SubKeys);
    WipeMemory(SliceKeys, sizeof SliceKeys);
}

void TDES::SetupKey() {
    std::uint8_t key[8] = {};
    for (std::size_t i = 0; i < 8 && i < FKey.Length(); ++i) key[i] = FKey.Byte(i);

    // The halves C and D, one bit per byte (index 0 is bit 1).
    std::uint8_t c[28], d[28];
    for (int i = 0; i < 28; ++i) {
        c[i] = GetBit(key, des::PC1[i]);
        d[i] = GetBit(key, des::PC1[i + 28]);
    }
    for (int round = 0; round < 16; ++round) {
        for (int shift = 0; shift < des::Shifts[round]; ++shift) {
            std::rotate(c, c + 1, c + 28);
            std::rotate(d, d + 1, d + 28);
        }
        SubKeys[round][0] = SubKeys[round][1] = 0;
        for (int group = 0; group < 8; ++group) {
            std::uint32_t g = 0;
            for (int j = 0; j < 6; ++j) {
                const int b = des::PC2[group * 6 + j];
                const std::uint8_t bit = b <= 28 ? c[b - 1] : d[b - 29];
                g = g << 1 | bit;
                SliceKeys[round][group * 6 + j] = bit ? ~std::uint64_t{0} : 0;
            }
            // Groups 1 and 2 go to the top byte, 7 and 8 to the bottom one.
            SubKeys[round][group % 2] |= g << (24 - 8 * (group / 2));
        }
    }
    WipeMemory(key, sizeof key);
    WipeMemory(c, sizeof c);
    WipeMemory(d, sizeof d);
}

void TDES::EncipherBlock() { TableBlock<false>(BlockBuffer, SubKeys); }
void TDES::DecipherBlock() { TableBlock<true>(BlockBuffer, SubKeys); }

void TDES::Blocks(std::uint8_t* data, std::size_t count, bool decrypt) const {
    const TSliceLevel* levels[3];
    const std::size_t n = SliceLevels(levels);
    for (std::size_t i = 0; i < n && count > 0; ++i) {
        const TSliceLevel& level = *levels[i];
        const std::size_t batches = count / level.blocks;
        level.run(data, batches, SliceKeys, decrypt);
        data += 8 * level.blocks * batches;
        count -= level.blocks * batches;
        if (count >= level.partialFrom) {
            alignas(64) std::uint8_t batch[8 * 512] = {};
            std::memcpy(batch, data, 8 * count);
            level.run(batch, 1, SliceKeys, decrypt);
            std::memcpy(data, batch, 8 * count);
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i, data += 8)
        decrypt ? TableBlock<true>(data, SubKeys) : TableBlock<false>(data, SubKeys);
}

void TDES::EncipherBlocks(std::uint8_t* data, std::size_t count) { Blocks(data, count, false); }
void TDES::DecipherBlocks(std::uint8_t* data, std::size_t count) { Blocks(data, count, true); }

// Serial CBC and CFB keep the chain inside the rounds (cipher/modes/Chaining.h):
// the permutations around them are then off the path from block to block.
void TDES::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCBC(
        data, count, reg, EnterBlock, [this](std::uint64_t v) { return des::Rounds<false>(v, SubKeys); }, LeaveBlock);
}

void TDES::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCFB(
        data, count, reg, EnterBlock, [this](std::uint64_t v) { return des::Rounds<false>(v, SubKeys); }, LeaveBlock);
}

}  // namespace morvane
