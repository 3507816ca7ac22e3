// IDEA thirty-two blocks at a time in AVX-512 (F and BW), compiled with
// those enabled and called only where CpuLevel() allows: the kernel of the
// AVX2 file (IdeaAvx2.cpp) on registers twice as wide.
#include <immintrin.h>

#include "cipher/idea/IdeaLanes.h"

namespace morvane {

namespace {

// Each 512-bit vector holds four independent groups of eight blocks, one
// in each 128-bit quarter (blocks 0 to 7, 8 to 15, 16 to 23, 24 to 31),
// since the unpack instructions work within quarters.
struct Avx512 {
    using T = __m512i;
    static constexpr std::size_t Blocks = 32;
    static T Load(const std::uint8_t* p, int row) {
        const auto at = [p, row](int group) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64 * group + 16 * row));
        };
        T v = _mm512_castsi128_si512(at(0));
        v = _mm512_inserti32x4(v, at(1), 1);
        v = _mm512_inserti32x4(v, at(2), 2);
        return _mm512_inserti32x4(v, at(3), 3);
    }
    static void Store(std::uint8_t* p, int row, T v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * row), _mm512_castsi512_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 64 + 16 * row), _mm512_extracti32x4_epi32(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 128 + 16 * row), _mm512_extracti32x4_epi32(v, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 192 + 16 * row), _mm512_extracti32x4_epi32(v, 3));
    }
    static T Set1(std::uint16_t w) { return _mm512_set1_epi16(static_cast<short>(w)); }
    static T Add(T a, T b) { return _mm512_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm512_sub_epi16(a, b); }
    static T Xor(T a, T b) { return _mm512_xor_si512(a, b); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static T And(T a, T b) { return _mm512_and_si512(a, b); }
    static T MulLo(T a, T b) { return _mm512_mullo_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm512_mulhi_epu16(a, b); }
    static T CmpEq(T a, T b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
    static T Borrow(T lo, T hi) { return _mm512_min_epu16(_mm512_subs_epu16(hi, lo), _mm512_set1_epi16(1)); }
    static T Shl8(T a) { return _mm512_slli_epi16(a, 8); }
    static T Shr8(T a) { return _mm512_srli_epi16(a, 8); }
    static T Unpack16Lo(T a, T b) { return _mm512_unpacklo_epi16(a, b); }
    static T Unpack16Hi(T a, T b) { return _mm512_unpackhi_epi16(a, b); }
    static T Unpack32Lo(T a, T b) { return _mm512_unpacklo_epi32(a, b); }
    static T Unpack32Hi(T a, T b) { return _mm512_unpackhi_epi32(a, b); }
    static T Unpack64Lo(T a, T b) { return _mm512_unpacklo_epi64(a, b); }
    static T Unpack64Hi(T a, T b) { return _mm512_unpackhi_epi64(a, b); }
};

}  // namespace

// Two groups of thirty-two at a time, then one; thirty-two registers hold
// both groups' words and their temporaries.
std::size_t IdeaBlocksAvx512(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    std::size_t i = 0;
    for (; i + 2 * Avx512::Blocks <= count; i += 2 * Avx512::Blocks) IdeaLanes<Avx512, 2>(data + 8 * i, keys);
    for (; i + Avx512::Blocks <= count; i += Avx512::Blocks) IdeaLanes<Avx512, 1>(data + 8 * i, keys);
    return i;
}

}  // namespace morvane
