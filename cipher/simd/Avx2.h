// Avx2: 256-bit vectors in AVX2, of 16-bit lanes (for IDEA) and of 32-bit
// lanes (for RC5), the vector adapters for kernels written once over V. A
// cipher's kernel derives from one and adds how its blocks go in and out of
// the lanes. Only files compiled for AVX2 include this header; everything
// here has internal linkage, like all of cipher/simd/. The unpacks work
// within each 128-bit half, as the instructions do.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace morvane {
namespace {

struct Avx2Lanes16 {
    using T = __m256i;
    static T Set1(std::uint16_t w) { return _mm256_set1_epi16(static_cast<short>(w)); }
    static T Add(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T MulLo(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    static T CmpEq(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    // 1 in each lane where lo - hi borrows (lo < hi, unsigned), else 0.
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

struct Avx2Lanes32 {
    using T = __m256i;
    static T Set1(std::uint32_t w) { return _mm256_set1_epi32(static_cast<int>(w)); }
    static T Add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    // By the low five bits of each lane of n, with vpsllvd and vpsrlvd: a
    // count of 32 shifts everything out, so an amount of 0 gives x back.
    static T Rol(T x, T n) {
        const T k = _mm256_and_si256(n, _mm256_set1_epi32(31));
        return _mm256_or_si256(_mm256_sllv_epi32(x, k), _mm256_srlv_epi32(x, _mm256_sub_epi32(Set1(32), k)));
    }
    static T Ror(T x, T n) {
        const T k = _mm256_and_si256(n, _mm256_set1_epi32(31));
        return _mm256_or_si256(_mm256_srlv_epi32(x, k), _mm256_sllv_epi32(x, _mm256_sub_epi32(Set1(32), k)));
    }
};

}  // namespace
}  // namespace morvane
