#include "cipher/Ideaunit.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cipher/Bytes.h"

namespace morvane {

namespace {

// One block in place, walking the 52 subkeys from the first: eight rounds,
// then the output transformation, which puts the middle words back.
inline void IdeaCipher(std::uint8_t* block, const std::uint16_t* k) {
    std::uint16_t x1 = LoadBE16(block), x2 = LoadBE16(block + 2), x3 = LoadBE16(block + 4), x4 = LoadBE16(block + 6);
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
    StoreBE16(block, TIDEA::Mul(x1, k[0]));
    StoreBE16(block + 2, static_cast<std::uint16_t>(x3 + k[1]));
    StoreBE16(block + 4, static_cast<std::uint16_t>(x2 + k[2]));
    StoreBE16(block + 6, TIDEA::Mul(x4, k[3]));
}

#if defined(__SSE2__)

// Eight blocks side by side, one 16-bit lane per block: vector word j holds
// word j of each block. About three times the speed of one block at a time.
namespace lanes {

inline __m128i ByteSwap(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }

// Mul in every lane: lo - hi + (lo < hi) for a product that is not zero;
// when a factor is 0 the product's halves are 0 and 1 - x - k is added in.
inline __m128i Mul(__m128i x, std::uint16_t key) {
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    const __m128i lo = _mm_mullo_epi16(x, k);
    const __m128i hi = _mm_mulhi_epu16(x, k);
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i borrow = _mm_cmpgt_epi16(_mm_xor_si128(hi, sign), _mm_xor_si128(lo, sign));  // -1 where lo < hi
    const __m128i product = _mm_sub_epi16(_mm_sub_epi16(lo, hi), borrow);
    const __m128i zero = _mm_setzero_si128();
    const __m128i anyZero = key == 0 ? _mm_set1_epi16(-1) : _mm_cmpeq_epi16(x, zero);
    const __m128i fix = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(1), x), k);
    return _mm_or_si128(product, _mm_and_si128(anyZero, fix));
}

inline __m128i Add(__m128i x, std::uint16_t key) { return _mm_add_epi16(x, _mm_set1_epi16(static_cast<short>(key))); }

inline void Cipher8(std::uint8_t* blocks, const std::uint16_t* k) {
    auto* const p = reinterpret_cast<__m128i*>(blocks);
    const __m128i b01 = ByteSwap(_mm_loadu_si128(p)), b23 = ByteSwap(_mm_loadu_si128(p + 1));
    const __m128i b45 = ByteSwap(_mm_loadu_si128(p + 2)), b67 = ByteSwap(_mm_loadu_si128(p + 3));

    const __m128i t0 = _mm_unpacklo_epi16(b01, b23), t1 = _mm_unpackhi_epi16(b01, b23);
    const __m128i t2 = _mm_unpacklo_epi16(b45, b67), t3 = _mm_unpackhi_epi16(b45, b67);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    __m128i x1 = _mm_unpacklo_epi64(u0, u2), x2 = _mm_unpackhi_epi64(u0, u2);
    __m128i x3 = _mm_unpacklo_epi64(u1, u3), x4 = _mm_unpackhi_epi64(u1, u3);

    for (int round = 0; round < 8; ++round, k += 6) {
        const __m128i a = Mul(x1, k[0]);
        const __m128i b = Add(x2, k[1]);
        const __m128i c = Add(x3, k[2]);
        const __m128i d = Mul(x4, k[3]);
        const __m128i e = Mul(_mm_xor_si128(a, c), k[4]);
        const __m128i f = Mul(_mm_add_epi16(_mm_xor_si128(b, d), e), k[5]);
        const __m128i g = _mm_add_epi16(e, f);
        x1 = _mm_xor_si128(a, f);
        x2 = _mm_xor_si128(c, f);
        x3 = _mm_xor_si128(b, g);
        x4 = _mm_xor_si128(d, g);
    }
    const __m128i y1 = Mul(x1, k[0]), y2 = Add(x3, k[1]), y3 = Add(x2, k[2]), y4 = Mul(x4, k[3]);

    const __m128i v0 = _mm_unpacklo_epi16(y1, y2), v1 = _mm_unpackhi_epi16(y1, y2);
    const __m128i v2 = _mm_unpacklo_epi16(y3, y4), v3 = _mm_unpackhi_epi16(y3, y4);
    _mm_storeu_si128(p, ByteSwap(_mm_unpacklo_epi32(v0, v2)));
    _mm_storeu_si128(p + 1, ByteSwap(_mm_unpackhi_epi32(v0, v2)));
    _mm_storeu_si128(p + 2, ByteSwap(_mm_unpacklo_epi32(v1, v3)));
    _mm_storeu_si128(p + 3, ByteSwap(_mm_unpackhi_epi32(v1, v3)));
}

}  // namespace lanes

#endif

// Whole runs of blocks: eight at a time where the processor allows, the
// rest one by one.
inline void IdeaBlocks(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) lanes::Cipher8(data + 8 * i, keys);
#endif
    for (; i < count; ++i) IdeaCipher(data + 8 * i, keys);
}

constexpr std::uint16_t Neg(std::uint16_t v) { return static_cast<std::uint16_t>(0u - v); }

}  // namespace

TIDEA::TIDEA() { BlockSize = 8; }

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

}  // namespace morvane
