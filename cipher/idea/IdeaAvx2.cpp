// IDEA sixteen blocks at a time in AVX2, compiled with AVX2 enabled and
// called only where the processor has it.
#include <immintrin.h>

#include "cipher/idea/IdeaLanes.h"

namespace morvane {

namespace {

// Each 256-bit vector holds two independent groups of eight blocks: blocks
// 0 to 7 in its low half and 8 to 15 in its high half, since the unpack
// instructions work within halves.
struct Avx2 {
    using T = __m256i;
    static constexpr std::size_t Blocks = 16;
    static T Load(const std::uint8_t* p, int row) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * row));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64 + 16 * row));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
    static void Store(std::uint8_t* p, int row, T v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * row), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 64 + 16 * row), _mm256_extracti128_si256(v, 1));
    }
    static T Set1(std::uint16_t w) { return _mm256_set1_epi16(static_cast<short>(w)); }
    static T Add(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T MulLo(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    static T CmpEq(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    static T Borrow(T lo, T hi) { return _mm256_min_epu16(_mm256_subs_epu16(hi, lo), _mm256_set1_epi16(1)); }
    static T Shl8(T a) { return _mm256_slli_epi16(a, 8); }
    static T Shr8(T a) { return _mm256_srli_epi16(a, 8); }
    static T Unpack16Lo(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T Unpack16Hi(T a, T b) { return _mm256_unpackhi_epi16(a, b); }
    static T Unpack32Lo(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T Unpack32Hi(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    static T Unpack64Lo(T a, T b) { return _mm256_unpacklo_epi64(a, b); }
    static T Unpack64Hi(T a, T b) { return _mm256_unpackhi_epi64(a, b); }
};

// Four groups of sixteen at a time (measured best on Zen 3: the rounds are
// a chain of dependent multiplications), then one.
constexpr int Groups = 4;

}  // namespace

std::size_t IdeaBlocksAvx2(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    std::size_t i = 0;
    for (; i + Groups * Avx2::Blocks <= count; i += Groups * Avx2::Blocks) IdeaLanes<Avx2, Groups>(data + 8 * i, keys);
    for (; i + Avx2::Blocks <= count; i += Avx2::Blocks) IdeaLanes<Avx2, 1>(data + 8 * i, keys);
    return i;
}

}  // namespace morvane
