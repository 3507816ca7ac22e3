// IDEA thirty-two blocks to a vector in AVX-512 (F and BW), compiled with
// those enabled and called only where CpuLevel() allows: the rounds of
// IdeaLanes.h with eight vectors in flight, the multiplication done with
// mask registers and the blocks brought into the lanes by byte shuffles.
#include "cipher/idea/IdeaDispatch.h"
#include "cipher/idea/IdeaLanes.h"
#include "cipher/simd/Avx512.h"

namespace morvane {

namespace {

struct IdeaAvx512 : Avx512Lanes16 {
    static constexpr std::size_t Blocks = 32;

    // Four vectors of eight blocks each, two to each 128-bit quarter. A
    // byte shuffle gathers word j of both blocks of a quarter, in host
    // order, into its 32-bit element j; a transpose of those elements
    // across the four vectors then gives vector j word j of all 32 blocks.
    static T ToWordPairs(T v) {
        const __m128i order = _mm_setr_epi8(1, 0, 9, 8, 3, 2, 11, 10, 5, 4, 13, 12, 7, 6, 15, 14);
        return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(order));
    }
    static T FromWordPairs(T v) {
        const __m128i order = _mm_setr_epi8(1, 0, 5, 4, 9, 8, 13, 12, 3, 2, 7, 6, 11, 10, 15, 14);
        return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(order));
    }
    // Within each quarter, element i of vector j becomes element j of
    // vector i; done twice, it gives the vectors back.
    static void Transpose(T& a, T& b, T& c, T& d) {
        const T t0 = _mm512_unpacklo_epi32(a, b), t1 = _mm512_unpackhi_epi32(a, b);
        const T t2 = _mm512_unpacklo_epi32(c, d), t3 = _mm512_unpackhi_epi32(c, d);
        a = _mm512_unpacklo_epi64(t0, t2);
        b = _mm512_unpackhi_epi64(t0, t2);
        c = _mm512_unpacklo_epi64(t1, t3);
        d = _mm512_unpackhi_epi64(t1, t3);
    }
    static void LoadWords(const std::uint8_t* p, T& x1, T& x2, T& x3, T& x4) {
        x1 = ToWordPairs(_mm512_loadu_si512(p));
        x2 = ToWordPairs(_mm512_loadu_si512(p + 64));
        x3 = ToWordPairs(_mm512_loadu_si512(p + 128));
        x4 = ToWordPairs(_mm512_loadu_si512(p + 192));
        Transpose(x1, x2, x3, x4);
    }
    static void StoreWords(std::uint8_t* p, T y1, T y2, T y3, T y4) {
        Transpose(y1, y2, y3, y4);
        _mm512_storeu_si512(p, FromWordPairs(y1));
        _mm512_storeu_si512(p + 64, FromWordPairs(y2));
        _mm512_storeu_si512(p + 128, FromWordPairs(y3));
        _mm512_storeu_si512(p + 192, FromWordPairs(y4));
    }

    // TIDEA::Mul in every lane, without a branch on the key. For factors
    // that are not 0, lo - hi, plus 1 where that borrows. The difference
    // t is 0 exactly where a factor is 0 (lo = hi would make 65537, a
    // prime, divide the product), and there the product is 1 - x - key.
    static T Mul(T x, std::uint16_t key) {
        const T k = Set1(key);
        const T lo = _mm512_mullo_epi16(x, k), hi = _mm512_mulhi_epu16(x, k);
        const T t = _mm512_sub_epi16(lo, hi);
        const __mmask32 borrow = _mm512_cmplt_epu16_mask(lo, hi);
        const __mmask32 zero = _mm512_testn_epi16_mask(t, t);
        const T product = _mm512_mask_sub_epi16(t, borrow, t, _mm512_set1_epi16(-1));
        return _mm512_mask_sub_epi16(product, zero, Set1(static_cast<std::uint16_t>(1 - key)), x);
    }
};

// Eight vectors at a time (256 blocks), then halves of that: each round
// waits on three multiplications in a row, and on Zen 5 (two cycles for an
// addition, three for a product) eight groups side by side measured best;
// four took 18 % longer, sixteen 27 %. Thirty-two registers do not hold
// all their words, and the compiler keeps some on the stack.
constexpr int Groups = 8;

}  // namespace

std::size_t IdeaBlocksAvx512(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    return IdeaRun<IdeaAvx512, Groups>(data, count, keys);
}

}  // namespace morvane
