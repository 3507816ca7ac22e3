// Sse2: 128-bit vectors of 16-bit lanes in SSE2, the vector adapter for
// kernels written once over V (cipher/idea/IdeaLanes.h). SSE2 is part of
// baseline x86-64; a file includes this header only where __SSE2__ is
// defined. Everything here has internal linkage, like all of cipher/simd/.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace morvane {
namespace {

struct Sse2Lanes16 {
    using T = __m128i;
    static T Set1(std::uint16_t w) { return _mm_set1_epi16(static_cast<short>(w)); }
    static T Add(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm_sub_epi16(a, b); }
    static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T MulLo(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm_mulhi_epu16(a, b); }
    static T CmpEq(T a, T b) { return _mm_cmpeq_epi16(a, b); }
    // 1 in each lane where lo - hi borrows (lo < hi, unsigned), else 0.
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

}  // namespace
}  // namespace morvane
