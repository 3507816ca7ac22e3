// RC5-32 sixteen blocks to a vector in AVX-512: the lanes of the AVX2
// kernel on registers twice as wide, the rotations done by vprolvd and
// vprorvd, which take the amount modulo 32 themselves (cipher/rc5/Rc5Lanes.h
// has the rounds).
#include "cipher/rc5/Rc5Dispatch.h"
#include "cipher/rc5/Rc5Lanes.h"
#include "cipher/simd/Avx512.h"

namespace morvane {

namespace {

struct Rc5Avx512 : Avx512Lanes32 {
    static constexpr std::size_t Lanes = 16;

    // Sixteen blocks (two vectors of eight) to the A words and the B words;
    // the shuffles work within each 128-bit group, as in the AVX2 kernel.
    static void Split(const std::uint8_t* p, T& a, T& b) {
        const __m512 lo = _mm512_loadu_ps(p);
        const __m512 hi = _mm512_loadu_ps(p + 64);
        a = _mm512_castps_si512(_mm512_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        b = _mm512_castps_si512(_mm512_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static void Join(std::uint8_t* p, T a, T b) {
        const __m512 fa = _mm512_castsi512_ps(a), fb = _mm512_castsi512_ps(b);
        _mm512_storeu_ps(p, _mm512_unpacklo_ps(fa, fb));
        _mm512_storeu_ps(p + 64, _mm512_unpackhi_ps(fa, fb));
    }
};

// How many vectors go through the rounds side by side. A half-round is a
// chain of three dependent operations, each of two cycles on Zen 5, and the
// processor issues four a cycle: eight vectors (128 blocks) keep it busy.
// Encryption at many rounds gains from sixteen, which no longer fit the
// registers and pay for it only once per group; decryption's chain is two
// operations long (the subtraction does not wait), so eight suffice.
constexpr std::size_t Wide = 8;
constexpr std::size_t WideManyRounds = 16;
constexpr unsigned ManyRounds = 13;

}  // namespace

std::size_t Rc5EncipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    if (rounds >= ManyRounds) return Rc5Lanes<Rc5Avx512, WideManyRounds, true>(data, count, s, rounds);
    return Rc5Lanes<Rc5Avx512, Wide, true>(data, count, s, rounds);
}

std::size_t Rc5DecipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    return Rc5Lanes<Rc5Avx512, Wide, false>(data, count, s, rounds);
}

}  // namespace morvane
