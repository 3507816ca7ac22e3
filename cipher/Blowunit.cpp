/*
 * Implements Blowfish on 8-byte blocks, in place. SetupKey resets the P-array and S-boxes to their
 * constants and then mixes the key in; the block methods only read those tables, so it must finish
 * before a run starts. Each block is split into two big-endian halves, which EncipherHalves or
 * DecipherHalves transforms.
 */
#include "cipher/Blowunit.h"

#include <algorithm>

#include "cipher/BlowfishTables.h"
#include "cipher/Bytes.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

TBlowFish::TBlowFish() {
    BlockSize = 8;
    InitTables();
}

void TBlowFish::SetupKey() {
    const std::size_t length = FKey.Length();
    if (length < MinKeyLength || length > MaxKeyLength) {
        if (Encrypting()) throw ECryptoError(BlowfishKeyLengthMessage);
        // Decryption raises no error here: the emptied key skips KeySchedule, whose index
        // arithmetic divides by the key length.
        FKey.SetLength(0);
    }
    InitTables();
    if (!FKey.Empty()) KeySchedule();
}

// KeySchedule alters both tables in place, so each set-up has to start again from the constants.
void TBlowFish::InitTables() {
    std::copy_n(InitialPArray, 18, PArray);
    std::copy_n(&InitialSBoxes[0][0], 4 * 256, &SBoxes[0][0]);
}

void TBlowFish::KeySchedule() {
    const std::size_t length = FKey.Length();
    std::uint8_t key[MaxKeyLength + 1] = {};
    std::copy_n(FKey.Bytes(), length, key);
    // The key bytes repeat cyclically: with 5 of them, j runs 0, 4, 3, 2, 1, and the second word
    // takes bytes 4, 0, 1, 2.
    for (std::size_t i = 0, j = 0; i < 18; ++i, j = (j + 4) % length)
        PArray[i] ^= std::uint32_t{key[j]} << 24 | std::uint32_t{key[(j + 1) % length]} << 16 |
                     std::uint32_t{key[(j + 2) % length]} << 8 | key[(j + 3) % length];
    WipeMemory(key, sizeof key);

    std::uint32_t xl = 0, xr = 0;
    for (std::size_t i = 0; i < 18; i += 2) {
        // Each result feeds the next call, which already uses the entries replaced so far, so the
        // order is fixed.
        EncipherHalves(xl, xr);
        PArray[i] = xl;
        PArray[i + 1] = xr;
    }
    for (auto& box : SBoxes)
        for (std::size_t x = 0; x < 256; x += 2) {
            EncipherHalves(xl, xr);
            box[x] = xl;
            box[x + 1] = xr;
        }
}

inline std::uint32_t TBlowFish::F(std::uint32_t x) const {
    return ((SBoxes[0][x >> 24] + SBoxes[1][x >> 16 & 0xff]) ^ SBoxes[2][x >> 8 & 0xff]) + SBoxes[3][x & 0xff];
}

inline void TBlowFish::EncipherHalves(std::uint32_t& xl, std::uint32_t& xr) const {
    std::uint32_t l = xl ^ PArray[0], r = xr;
    // Two rounds per pass with the halves' roles alternating, so no swap is needed until the
    // crossed assignment at the end.
    for (std::size_t i = 1; i < 17; i += 2) {
        r ^= F(l) ^ PArray[i];
        l ^= F(r) ^ PArray[i + 1];
    }
    xl = r ^ PArray[17];
    xr = l;
}

inline void TBlowFish::DecipherHalves(std::uint32_t& xl, std::uint32_t& xr) const {
    std::uint32_t l = xl ^ PArray[17], r = xr;
    // The same network with the P-array taken backwards, 17 down to 0, undoes EncipherHalves.
    for (std::size_t i = 16; i > 0; i -= 2) {
        r ^= F(l) ^ PArray[i];
        l ^= F(r) ^ PArray[i - 1];
    }
    xl = r ^ PArray[0];
    xr = l;
}

void TBlowFish::EncipherBlock() {
    std::uint32_t l = LoadBE32(BlockBuffer), r = LoadBE32(BlockBuffer + 4);
    EncipherHalves(l, r);
    StoreBE32(BlockBuffer, l);
    StoreBE32(BlockBuffer + 4, r);
}

void TBlowFish::DecipherBlock() {
    std::uint32_t l = LoadBE32(BlockBuffer), r = LoadBE32(BlockBuffer + 4);
    DecipherHalves(l, r);
    StoreBE32(BlockBuffer, l);
    StoreBE32(BlockBuffer + 4, r);
}

void TBlowFish::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        std::uint32_t l = LoadBE32(data), r = LoadBE32(data + 4);
        EncipherHalves(l, r);
        StoreBE32(data, l);
        StoreBE32(data + 4, r);
    }
}

void TBlowFish::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        std::uint32_t l = LoadBE32(data), r = LoadBE32(data + 4);
        DecipherHalves(l, r);
        StoreBE32(data, l);
        StoreBE32(data + 4, r);
    }
}

}  // namespace morvane
