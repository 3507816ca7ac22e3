#include "cipher/des/Des.h"

#include <algorithm>
#include <cstring>

#include "cipher/ByteOrder.h"
#include "cipher/Dispatch.h"
#include "cipher/des/DesDispatch.h"
#include "cipher/des/DesTableRounds.h"
#include "cipher/modes/Chaining.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

inline std::uint8_t GetBit(const std::uint8_t* bytes, int n) { return (bytes[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1; }

// A block, eight bytes copied into a word in host order as the chaining
// loops hand it over, into the rounds and out of them
// (cipher/des/DesTableRounds.h); the rounds take it first byte on top.
inline std::uint64_t EnterBlock(std::uint64_t v) {
    v = BigEndian64(v);
    return des::Enter(static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v));
}

inline std::uint64_t LeaveBlock(std::uint64_t v) {
    std::uint32_t hi, lo;
    des::Leave(v, hi, lo);
    return BigEndian64(std::uint64_t{hi} << 32 | lo);
}

template <bool Decrypt>
inline void TableBlock(std::uint8_t* block, const des::TableKeys& keys) {
    StoreBlock(block, LeaveBlock(des::Rounds<Decrypt>(EnterBlock(LoadBlock(block)), keys)));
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

// Down the bitsliced levels the processor allows, widest first, then the
// table rounds (cipher/des/DesDispatch.h).
void TDES::Blocks(std::uint8_t* data, std::size_t count, bool decrypt) const {
    for (const TDesSliceLevel& level : Runnable<DesSliceLevels>()) {
        if (count == 0) return;
        const std::size_t batches = count / level.Blocks;
        level.Run(data, batches, SliceKeys, decrypt);
        data += 8 * level.Blocks * batches;
        count -= level.Blocks * batches;
        if (count >= level.PartialFrom) {
            alignas(64) std::uint8_t batch[8 * DesMaxSliceBlocks] = {};
            std::memcpy(batch, data, 8 * count);
            level.Run(batch, 1, SliceKeys, decrypt);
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
