// RC5-32 eight blocks to a vector in AVX2, rotations by vpsllvd and
// vpsrlvd (cipher/rc5/Rc5Lanes.h has the rounds).
#include <immintrin.h>

#include "cipher/rc5/Rc5Dispatch.h"
#include "cipher/rc5/Rc5Lanes.h"

namespace morvane {

namespace {

struct Avx2 {
    using T = __m256i;
    static constexpr std::size_t Lanes = 8;

    // Eight blocks (two vectors of four) to the A words and the B words.
    static void Split(const std::uint8_t* p, T& a, T& b) {
        const __m256 lo = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
        const __m256 hi = _mm256_loadu_ps(reinterpret_cast<const float*>(p + 32));
        a = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        b = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static void Join(std::uint8_t* p, T a, T b) {
        const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
        _mm256_storeu_ps(reinterpret_cast<float*>(p), _mm256_unpacklo_ps(fa, fb));
        _mm256_storeu_ps(reinterpret_cast<float*>(p + 32), _mm256_unpackhi_ps(fa, fb));
    }
    static T Set1(std::uint32_t w) { return _mm256_set1_epi32(static_cast<int>(w)); }
    static T Add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    // A count of 32 shifts everything out, so an amount of 0 gives x back.
    static T Rol(T x, T n) {
        const T k = _mm256_and_si256(n, _mm256_set1_epi32(31));
        return _mm256_or_si256(_mm256_sllv_epi32(x, k), _mm256_srlv_epi32(x, _mm256_sub_epi32(Set1(32), k)));
    }
    static T Ror(T x, T n) {
        const T k = _mm256_and_si256(n, _mm256_set1_epi32(31));
        return _mm256_or_si256(_mm256_srlv_epi32(x, k), _mm256_sllv_epi32(x, _mm256_sub_epi32(Set1(32), k)));
    }
};

// Four vectors (32 blocks) at a time keep the vector units busy.
constexpr std::size_t Wide = 4;

}  // namespace

std::size_t Rc5EncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    return Rc5Lanes<Avx2, Wide, true>(data, count, s, rounds);
}

std::size_t Rc5DecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    return Rc5Lanes<Avx2, Wide, false>(data, count, s, rounds);
}

}  // namespace morvane
