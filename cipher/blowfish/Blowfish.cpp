#include "cipher/blowfish/Blowfish.h"

#include <algorithm>
#include <bit>

#include "cipher/blowfish/BlowfishDispatch.h"
#include "cipher/blowfish/BlowfishTables.h"
#include "cipher/ByteOrder.h"
#include "cipher/modes/Chaining.h"
#include "cipher/CpuLevel.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

TBlowFish::TBlowFish() {
    BlockSize = 8;
    InitTables();
}

TBlowFish::~TBlowFish() {
    WipeMemory(PArray, sizeof PArray);
    WipeMemory(SBoxes, sizeof SBoxes);
}

void TBlowFish::SetupKey() {
    const std::size_t length = FKey.Length();
    if (length < MinKeyLength || length > MaxKeyLength) {
        if (Encrypting()) throw ECryptoError(BlowfishKeyLengthMessage);
        FKey.SetLength(0);
    }
    InitTables();
    if (!FKey.Empty()) KeySchedule();
}

void TBlowFish::InitTables() {
    std::copy_n(InitialPArray, 18, PArray);
    std::copy_n(&InitialSBoxes[0][0], 4 * 256, &SBoxes[0][0]);
}

void TBlowFish::KeySchedule() {
    const std::size_t length = FKey.Length();
    std::uint8_t key[MaxKeyLength + 1] = {};
    std::copy_n(FKey.Bytes(), length, key);
    for (std::size_t i = 0, j = 0; i < 18; ++i, j = (j + 4) % length)
        PArray[i] ^= std::uint32_t{key[j]} << 24 | std::uint32_t{key[(j + 1) % length]} << 16 |
                     std::uint32_t{key[(j + 2) % length]} << 8 | key[(j + 3) % length];
    WipeMemory(key, sizeof key);

    std::uint32_t xl = 0, xr = 0;
    for (std::size_t i = 0; i < 18; i += 2) {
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
    for (std::size_t i = 1; i < 17; i += 2) {
        r ^= F(l) ^ PArray[i];
        l ^= F(r) ^ PArray[i + 1];
    }
    xl = r ^ PArray[17];
    xr = l;
}

inline void TBlowFish::DecipherHalves(std::uint32_t& xl, std::uint32_t& xr) const {
    std::uint32_t l = xl ^ PArray[17], r = xr;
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

// The batch path runs Lanes blocks through the rounds together: each round
// is a chain of dependent table loads, and independent chains overlap.
// Eight blocks keep sixteen halves in flight, as many as the processor's
// registers and load units serve.
template <std::size_t Lanes, bool Encipher>
inline void TBlowFish::CipherLanes(std::uint8_t* data) const {
    std::uint32_t l[Lanes], r[Lanes];
    for (std::size_t b = 0; b < Lanes; ++b) {
        l[b] = LoadBE32(data + 8 * b) ^ PArray[Encipher ? 0 : 17];
        r[b] = LoadBE32(data + 8 * b + 4);
    }
    for (std::size_t round = 1; round < 17; round += 2) {
        const std::uint32_t p1 = PArray[Encipher ? round : 17 - round];
        const std::uint32_t p2 = PArray[Encipher ? round + 1 : 16 - round];
        for (std::size_t b = 0; b < Lanes; ++b) r[b] ^= F(l[b]) ^ p1;
        for (std::size_t b = 0; b < Lanes; ++b) l[b] ^= F(r[b]) ^ p2;
    }
    for (std::size_t b = 0; b < Lanes; ++b) {
        StoreBE32(data + 8 * b, r[b] ^ PArray[Encipher ? 17 : 0]);
        StoreBE32(data + 8 * b + 4, l[b]);
    }
}

// Where the processor has BMI1 and BMI2 (with AVX2), their kernel takes
// the runs of eight; the rest, and every run elsewhere, goes through here.
void TBlowFish::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    std::size_t i = 0;
#if defined(MORVANE_X86_KERNELS)
    if (CpuLevel() >= TCpuLevel::Avx2) i = BlowfishEncipherAvx2(data, count, PArray, SBoxes);
#endif
    for (; i + BatchLanes <= count; i += BatchLanes) CipherLanes<BatchLanes, true>(data + 8 * i);
    for (; i < count; ++i) CipherLanes<1, true>(data + 8 * i);
}

void TBlowFish::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    std::size_t i = 0;
#if defined(MORVANE_X86_KERNELS)
    if (CpuLevel() >= TCpuLevel::Avx2) i = BlowfishDecipherAvx2(data, count, PArray, SBoxes);
#endif
    for (; i + BatchLanes <= count; i += BatchLanes) CipherLanes<BatchLanes, false>(data + 8 * i);
    for (; i < count; ++i) CipherLanes<1, false>(data + 8 * i);
}

// The block comes as its eight bytes in host order; the halves are read
// most significant byte first.
inline std::uint64_t TBlowFish::EncipherWord(std::uint64_t block) const {
    if constexpr (std::endian::native == std::endian::little) block = __builtin_bswap64(block);
    std::uint32_t l = static_cast<std::uint32_t>(block >> 32) ^ PArray[0], r = static_cast<std::uint32_t>(block);
    // The subkey goes into the half before F is ready, off the chain.
    for (std::size_t i = 1; i < 17; i += 2) {
        r = (r ^ PArray[i]) ^ F(l);
        l = (l ^ PArray[i + 1]) ^ F(r);
    }
    block = std::uint64_t{r ^ PArray[17]} << 32 | l;
    if constexpr (std::endian::native == std::endian::little) block = __builtin_bswap64(block);
    return block;
}

// Where BMI1 and BMI2 are at hand, bextr takes the second S-box index in
// one step instead of two, a cycle off each round's chain.
void TBlowFish::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
#if defined(MORVANE_X86_KERNELS)
    if (CpuLevel() >= TCpuLevel::Avx2) return BlowfishCBCAvx2(data, count, reg, PArray, SBoxes);
#endif
    ChainCBC(data, count, reg, [this](std::uint64_t v) { return EncipherWord(v); });
}

void TBlowFish::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
#if defined(MORVANE_X86_KERNELS)
    if (CpuLevel() >= TCpuLevel::Avx2) return BlowfishCFBAvx2(data, count, reg, PArray, SBoxes);
#endif
    ChainCFB(data, count, reg, [this](std::uint64_t v) { return EncipherWord(v); });
}

}  // namespace morvane
