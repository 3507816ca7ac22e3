#include "cipher/idea/Idea.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cipher/ByteOrder.h"
#include "cipher/modes/Chaining.h"
#include "cipher/CpuLevel.h"
#include "cipher/idea/IdeaLanes.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

// One block, walking the 52 subkeys from the first: eight rounds, then the
// output transformation, which puts the middle words back. The block is
// the 64-bit word its eight bytes give in host order (as Chaining.h holds
// it); the words are read most significant byte first.
inline std::uint64_t IdeaWord(std::uint64_t block, const std::uint16_t* k) {
    if constexpr (std::endian::native == std::endian::little) block = __builtin_bswap64(block);
    std::uint16_t x1 = static_cast<std::uint16_t>(block >> 48), x2 = static_cast<std::uint16_t>(block >> 32);
    std::uint16_t x3 = static_cast<std::uint16_t>(block >> 16), x4 = static_cast<std::uint16_t>(block);
    for (int round = 0; round < 8; ++round, k += 6) {
        const std::uint16_t a = TIDEA::Mul(x1, k[0]);
        const std::uint16_t b = static_cast<std::uint16_t>(x2 + k[1]);
        const std::uint16_t c = static_cast<std::uint16_t>(x3 + k[2]);
        const std::uint16_t d = TIDEA::Mul(x4, k[3]);
        const std::uint16_t e = TIDEA::Mul(a ^ c, k[4]);
        const std::uint16_t f = TIDEA::Mul(static_cast<std::uint16_t>((b ^ d) + e), k[5]);
        const std::uint16_t g = static_cast<std::uint16_t>(e + f);
        x1 = a ^ f;
        x2 = c ^ f;
        x3 = b ^ g;
        x4 = d ^ g;
    }
    block = std::uint64_t{TIDEA::Mul(x1, k[0])} << 48 | std::uint64_t{static_cast<std::uint16_t>(x3 + k[1])} << 32 |
            std::uint64_t{static_cast<std::uint16_t>(x2 + k[2])} << 16 | TIDEA::Mul(x4, k[3]);
    if constexpr (std::endian::native == std::endian::little) block = __builtin_bswap64(block);
    return block;
}

inline void IdeaCipher(std::uint8_t* block, const std::uint16_t* k) {
    StoreBlock(block, IdeaWord(LoadBlock(block), k));
}

#if defined(__SSE2__)

// Eight blocks at a time: each 128-bit vector one group of eight.
struct Sse2 {
    using T = __m128i;
    static constexpr std::size_t Blocks = 8;
    static T Load(const std::uint8_t* p, int row) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * row));
    }
    static void Store(std::uint8_t* p, int row, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * row), v); }
    static T Set1(std::uint16_t w) { return _mm_set1_epi16(static_cast<short>(w)); }
    static T Add(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm_sub_epi16(a, b); }
    static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T MulLo(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm_mulhi_epu16(a, b); }
    static T CmpEq(T a, T b) { return _mm_cmpeq_epi16(a, b); }
    // SSE2 has no unsigned 16-bit minimum: 1 + (all ones where hi -sat lo is 0).
    static T Borrow(T lo, T hi) {
        return _mm_add_epi16(_mm_cmpeq_epi16(_mm_subs_epu16(hi, lo), _mm_setzero_si128()), _mm_set1_epi16(1));
    }
    static T Shl8(T a) { return _mm_slli_epi16(a, 8); }
    static T Shr8(T a) { return _mm_srli_epi16(a, 8); }
    static T Unpack16Lo(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T Unpack16Hi(T a, T b) { return _mm_unpackhi_epi16(a, b); }
    static T Unpack32Lo(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T Unpack32Hi(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T Unpack64Lo(T a, T b) { return _mm_unpacklo_epi64(a, b); }
    static T Unpack64Hi(T a, T b) { return _mm_unpackhi_epi64(a, b); }
};

#endif

// Whole runs of blocks: the widest vector kernel the level allows, then
// eight side by side in SSE2, the rest one by one.
inline void IdeaBlocks(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    std::size_t i = 0;
#if defined(MORVANE_X86_KERNELS)
    switch (CpuLevel()) {
        case TCpuLevel::Avx512: i = IdeaBlocksAvx512(data, count, keys); break;
        case TCpuLevel::Avx2: i = IdeaBlocksAvx2(data, count, keys); break;
        case TCpuLevel::Portable: break;
    }
#endif
#if defined(__SSE2__)
    for (; i + Sse2::Blocks <= count; i += Sse2::Blocks) IdeaLanes<Sse2, 1>(data + 8 * i, keys);
#endif
    for (; i < count; ++i) IdeaCipher(data + 8 * i, keys);
}

constexpr std::uint16_t Neg(std::uint16_t v) { return static_cast<std::uint16_t>(0u - v); }

}  // namespace

TIDEA::TIDEA() { BlockSize = 8; }

TIDEA::~TIDEA() {
    WipeMemory(KeyBuffer, sizeof KeyBuffer);
    WipeMemory(EncryptKeys, sizeof EncryptKeys);
    WipeMemory(DecryptKeys, sizeof DecryptKeys);
}

void TIDEA::SetupKey() {
    // The whole buffer is cleared first: a short Key is followed by zeros,
    // never by the tail of an earlier, longer one.
    std::fill(std::begin(KeyBuffer), std::end(KeyBuffer), std::uint8_t{0});
    std::copy_n(FKey.Bytes(), std::min<std::size_t>(FKey.Length(), 16), KeyBuffer);
    ExpandKey();
    InvertKey();
}

void TIDEA::ExpandKey() {
    std::uint16_t* const ek = EncryptKeys;
    for (int i = 0; i < 8; ++i) ek[i] = LoadBE16(KeyBuffer + 2 * i);
    // Each further group of eight is the 128-bit key rotated left by 25 bits.
    for (int i = 8; i < 52; ++i) {
        const int r = i % 8;
        const std::uint16_t high = r < 7 ? ek[i - 7] : ek[i - 15];
        const std::uint16_t low = r < 6 ? ek[i - 6] : ek[i - 14];
        ek[i] = static_cast<std::uint16_t>((high & 0x7f) << 9 | low >> 7);
    }
}

void TIDEA::InvertKey() {
    const std::uint16_t* const ek = EncryptKeys;
    std::uint16_t* const dk = DecryptKeys;
    dk[0] = MulInv(ek[48]);
    dk[1] = Neg(ek[49]);
    dk[2] = Neg(ek[50]);
    dk[3] = MulInv(ek[51]);
    dk[4] = ek[46];
    dk[5] = ek[47];
    // The two additive subkeys change places in the inner rounds.
    for (int n = 1; n < RoundCount; ++n) {
        dk[6 * n] = MulInv(ek[48 - 6 * n]);
        dk[6 * n + 1] = Neg(ek[50 - 6 * n]);
        dk[6 * n + 2] = Neg(ek[49 - 6 * n]);
        dk[6 * n + 3] = MulInv(ek[51 - 6 * n]);
        dk[6 * n + 4] = ek[46 - 6 * n];
        dk[6 * n + 5] = ek[47 - 6 * n];
    }
    dk[48] = MulInv(ek[0]);
    dk[49] = Neg(ek[1]);
    dk[50] = Neg(ek[2]);
    dk[51] = MulInv(ek[3]);
}

void TIDEA::EncipherBlock() { IdeaCipher(BlockBuffer, EncryptKeys); }
void TIDEA::DecipherBlock() { IdeaCipher(BlockBuffer, DecryptKeys); }

void TIDEA::EncipherBlocks(std::uint8_t* data, std::size_t count) { IdeaBlocks(data, count, EncryptKeys); }
void TIDEA::DecipherBlocks(std::uint8_t* data, std::size_t count) { IdeaBlocks(data, count, DecryptKeys); }

void TIDEA::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCBC(data, count, reg, [k = EncryptKeys](std::uint64_t v) { return IdeaWord(v, k); });
}

void TIDEA::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCFB(data, count, reg, [k = EncryptKeys](std::uint64_t v) { return IdeaWord(v, k); });
}

}  // namespace morvane
