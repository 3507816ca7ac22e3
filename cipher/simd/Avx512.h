// Avx512: 512-bit vectors in AVX-512 (F and BW), of 16-bit lanes (for IDEA)
// and of 32-bit lanes (for RC5): the adapters of cipher/simd/Avx2.h on
// registers twice as wide. Only files compiled for AVX-512 include this
// header; everything here has internal linkage, like all of cipher/simd/.
// The unpacks work within each 128-bit quarter, as the instructions do.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace morvane {
namespace {

struct Avx512Lanes16 {
    using T = __m512i;
    static T Set1(std::uint16_t w) { return _mm512_set1_epi16(static_cast<short>(w)); }
    static T Add(T a, T b) { return _mm512_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm512_sub_epi16(a, b); }
    static T Xor(T a, T b) { return _mm512_xor_si512(a, b); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static T And(T a, T b) { return _mm512_and_si512(a, b); }
    static T MulLo(T a, T b) { return _mm512_mullo_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm512_mulhi_epu16(a, b); }
    static T CmpEq(T a, T b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
    // 1 in each lane where lo - hi borrows (lo < hi, unsigned), else 0.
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

struct Avx512Lanes32 {
    using T = __m512i;
    static T Set1(std::uint32_t w) { return _mm512_set1_epi32(static_cast<int>(w)); }
    static T Add(T a, T b) { return _mm512_add_epi32(a, b); }
    static T Sub(T a, T b) { return _mm512_sub_epi32(a, b); }
    static T Xor(T a, T b) { return _mm512_xor_si512(a, b); }
    // vprolvd and vprorvd take the amount modulo 32 themselves.
    static T Rol(T x, T n) { return _mm512_rolv_epi32(x, n); }
    static T Ror(T x, T n) { return _mm512_rorv_epi32(x, n); }
};

}  // namespace
}  // namespace morvane
