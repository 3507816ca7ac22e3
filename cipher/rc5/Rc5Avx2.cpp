// RC5-32 eight blocks to a vector in AVX2, rotations by vpsllvd and
// vpsrlvd (cipher/rc5/Rc5Lanes.h has the rounds).
#include "cipher/rc5/Rc5Dispatch.h"
#include "cipher/rc5/Rc5Lanes.h"
#include "cipher/simd/Avx2.h"

namespace morvane {

namespace {

struct Rc5Avx2 : Avx2Lanes32 {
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
};

// Eight vectors (64 blocks) at a time: where a vector operation takes two
// cycles (Zen 5), four leave the units waiting on the chain of each
// half-round. Sixteen registers do not hold all eight, and the compiler
// keeps a few words on the stack.
constexpr std::size_t Wide = 8;

}  // namespace

std::size_t Rc5EncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    return Rc5Lanes<Rc5Avx2, Wide, true>(data, count, s, rounds);
}

std::size_t Rc5DecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    return Rc5Lanes<Rc5Avx2, Wide, false>(data, count, s, rounds);
}

}  // namespace morvane
