// RC5-32 eight blocks to a vector in AVX2: word A of each block in one
// vector, word B in another, rotations by vpsllvd and vpsrlvd. Several
// vectors go through the rounds together, since each half-round waits on
// the one before it.
#include <immintrin.h>

#include "cipher/Rc5Kernels.h"

namespace morvane {

namespace {

constexpr std::size_t Lanes = 8;

// Rotations by the low five bits of n; a count of 32 shifts everything
// out, so an amount of 0 gives x back.
inline __m256i Rol(__m256i x, __m256i n) {
    const __m256i k = _mm256_and_si256(n, _mm256_set1_epi32(31));
    return _mm256_or_si256(_mm256_sllv_epi32(x, k), _mm256_srlv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), k)));
}

inline __m256i Ror(__m256i x, __m256i n) {
    const __m256i k = _mm256_and_si256(n, _mm256_set1_epi32(31));
    return _mm256_or_si256(_mm256_srlv_epi32(x, k), _mm256_sllv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), k)));
}

// Eight blocks (two vectors of four) to the A words and the B words; the
// order of the lanes is the same in both and Join puts it back.
inline void Split(const std::uint8_t* p, __m256i& a, __m256i& b) {
    const __m256 lo = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
    const __m256 hi = _mm256_loadu_ps(reinterpret_cast<const float*>(p + 32));
    a = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    b = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
}

inline void Join(std::uint8_t* p, __m256i a, __m256i b) {
    const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
    _mm256_storeu_ps(reinterpret_cast<float*>(p), _mm256_unpacklo_ps(fa, fb));
    _mm256_storeu_ps(reinterpret_cast<float*>(p + 32), _mm256_unpackhi_ps(fa, fb));
}

template <std::size_t N>
inline void Encipher(std::uint8_t* p, const std::uint32_t* s, unsigned rounds) {
    __m256i a[N], b[N];
    for (std::size_t v = 0; v < N; ++v) {
        Split(p + 8 * Lanes * v, a[v], b[v]);
        a[v] = _mm256_add_epi32(a[v], _mm256_set1_epi32(static_cast<int>(s[0])));
        b[v] = _mm256_add_epi32(b[v], _mm256_set1_epi32(static_cast<int>(s[1])));
    }
    for (unsigned k = 1; k <= rounds; ++k) {
        const __m256i sa = _mm256_set1_epi32(static_cast<int>(s[2 * k]));
        const __m256i sb = _mm256_set1_epi32(static_cast<int>(s[2 * k + 1]));
        for (std::size_t v = 0; v < N; ++v) a[v] = _mm256_add_epi32(Rol(_mm256_xor_si256(a[v], b[v]), b[v]), sa);
        for (std::size_t v = 0; v < N; ++v) b[v] = _mm256_add_epi32(Rol(_mm256_xor_si256(b[v], a[v]), a[v]), sb);
    }
    for (std::size_t v = 0; v < N; ++v) Join(p + 8 * Lanes * v, a[v], b[v]);
}

template <std::size_t N>
inline void Decipher(std::uint8_t* p, const std::uint32_t* s, unsigned rounds) {
    __m256i a[N], b[N];
    for (std::size_t v = 0; v < N; ++v) Split(p + 8 * Lanes * v, a[v], b[v]);
    for (unsigned k = rounds; k >= 1; --k) {
        const __m256i sa = _mm256_set1_epi32(static_cast<int>(s[2 * k]));
        const __m256i sb = _mm256_set1_epi32(static_cast<int>(s[2 * k + 1]));
        for (std::size_t v = 0; v < N; ++v) b[v] = _mm256_xor_si256(Ror(_mm256_sub_epi32(b[v], sb), a[v]), a[v]);
        for (std::size_t v = 0; v < N; ++v) a[v] = _mm256_xor_si256(Ror(_mm256_sub_epi32(a[v], sa), b[v]), b[v]);
    }
    for (std::size_t v = 0; v < N; ++v) {
        a[v] = _mm256_sub_epi32(a[v], _mm256_set1_epi32(static_cast<int>(s[0])));
        b[v] = _mm256_sub_epi32(b[v], _mm256_set1_epi32(static_cast<int>(s[1])));
        Join(p + 8 * Lanes * v, a[v], b[v]);
    }
}

// Four vectors (32 blocks) at a time keep the vector units busy; then one.
constexpr std::size_t Wide = 4;

}  // namespace

std::size_t Rc5EncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    std::size_t i = 0;
    for (; i + Wide * Lanes <= count; i += Wide * Lanes) Encipher<Wide>(data + 8 * i, s, rounds);
    for (; i + Lanes <= count; i += Lanes) Encipher<1>(data + 8 * i, s, rounds);
    return i;
}

std::size_t Rc5DecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    std::size_t i = 0;
    for (; i + Wide * Lanes <= count; i += Wide * Lanes) Decipher<Wide>(data + 8 * i, s, rounds);
    for (; i + Lanes <= count; i += Lanes) Decipher<1>(data + 8 * i, s, rounds);
    return i;
}

}  // namespace morvane
