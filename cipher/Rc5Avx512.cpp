// RC5-32 sixteen blocks to a vector in AVX-512: the layout of the AVX2
// kernel (Rc5Avx2.cpp) on registers twice as wide, with the rotations done
// by vprolvd and vprorvd, which take the amount modulo 32 themselves.
#include <immintrin.h>

#include "cipher/Rc5Kernels.h"

namespace morvane {

namespace {

constexpr std::size_t Lanes = 16;

// Sixteen blocks (two vectors of eight) to the A words and the B words.
// The shuffles work within each 128-bit group, as in the AVX2 kernel, and
// Join undoes them.
inline void Split(const std::uint8_t* p, __m512i& a, __m512i& b) {
    const __m512 lo = _mm512_loadu_ps(p);
    const __m512 hi = _mm512_loadu_ps(p + 64);
    a = _mm512_castps_si512(_mm512_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    b = _mm512_castps_si512(_mm512_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
}

inline void Join(std::uint8_t* p, __m512i a, __m512i b) {
    const __m512 fa = _mm512_castsi512_ps(a), fb = _mm512_castsi512_ps(b);
    _mm512_storeu_ps(p, _mm512_unpacklo_ps(fa, fb));
    _mm512_storeu_ps(p + 64, _mm512_unpackhi_ps(fa, fb));
}

template <std::size_t N>
inline void Encipher(std::uint8_t* p, const std::uint32_t* s, unsigned rounds) {
    __m512i a[N], b[N];
    for (std::size_t v = 0; v < N; ++v) {
        Split(p + 8 * Lanes * v, a[v], b[v]);
        a[v] = _mm512_add_epi32(a[v], _mm512_set1_epi32(static_cast<int>(s[0])));
        b[v] = _mm512_add_epi32(b[v], _mm512_set1_epi32(static_cast<int>(s[1])));
    }
    for (unsigned k = 1; k <= rounds; ++k) {
        const __m512i sa = _mm512_set1_epi32(static_cast<int>(s[2 * k]));
        const __m512i sb = _mm512_set1_epi32(static_cast<int>(s[2 * k + 1]));
        for (std::size_t v = 0; v < N; ++v)
            a[v] = _mm512_add_epi32(_mm512_rolv_epi32(_mm512_xor_si512(a[v], b[v]), b[v]), sa);
        for (std::size_t v = 0; v < N; ++v)
            b[v] = _mm512_add_epi32(_mm512_rolv_epi32(_mm512_xor_si512(b[v], a[v]), a[v]), sb);
    }
    for (std::size_t v = 0; v < N; ++v) Join(p + 8 * Lanes * v, a[v], b[v]);
}

template <std::size_t N>
inline void Decipher(std::uint8_t* p, const std::uint32_t* s, unsigned rounds) {
    __m512i a[N], b[N];
    for (std::size_t v = 0; v < N; ++v) Split(p + 8 * Lanes * v, a[v], b[v]);
    for (unsigned k = rounds; k >= 1; --k) {
        const __m512i sa = _mm512_set1_epi32(static_cast<int>(s[2 * k]));
        const __m512i sb = _mm512_set1_epi32(static_cast<int>(s[2 * k + 1]));
        for (std::size_t v = 0; v < N; ++v)
            b[v] = _mm512_xor_si512(_mm512_rorv_epi32(_mm512_sub_epi32(b[v], sb), a[v]), a[v]);
        for (std::size_t v = 0; v < N; ++v)
            a[v] = _mm512_xor_si512(_mm512_rorv_epi32(_mm512_sub_epi32(a[v], sa), b[v]), b[v]);
    }
    for (std::size_t v = 0; v < N; ++v) {
        a[v] = _mm512_sub_epi32(a[v], _mm512_set1_epi32(static_cast<int>(s[0])));
        b[v] = _mm512_sub_epi32(b[v], _mm512_set1_epi32(static_cast<int>(s[1])));
        Join(p + 8 * Lanes * v, a[v], b[v]);
    }
}

// Four vectors (64 blocks) at a time, then one.
constexpr std::size_t Wide = 4;

}  // namespace

std::size_t Rc5EncipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    std::size_t i = 0;
    for (; i + Wide * Lanes <= count; i += Wide * Lanes) Encipher<Wide>(data + 8 * i, s, rounds);
    for (; i + Lanes <= count; i += Lanes) Encipher<1>(data + 8 * i, s, rounds);
    return i;
}

std::size_t Rc5DecipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    std::size_t i = 0;
    for (; i + Wide * Lanes <= count; i += Wide * Lanes) Decipher<Wide>(data + 8 * i, s, rounds);
    for (; i + Lanes <= count; i += Lanes) Decipher<1>(data + 8 * i, s, rounds);
    return i;
}

}  // namespace morvane
