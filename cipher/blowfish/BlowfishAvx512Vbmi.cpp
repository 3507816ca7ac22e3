// Blowfish on AVX-512 with VBMI, 64 blocks a vector: the rounds of
// BlowfishRounds.h over halves held as four byte planes, register j holding
// byte j (0: the most significant) of the half of 64 blocks. An S-box index
// is then a whole register, and looking one byte plane of an S-box up for
// all 64 blocks takes two vpermi2b over its two 128-byte halves and a blend
// on the index's top bit, against 64 scalar loads. The price is F's two
// 32-bit additions, done a byte plane at a time with the carries in mask
// registers. Compiled with AVX-512 VBMI enabled and called only where the
// processor has it.
#include <immintrin.h>

#include "cipher/blowfish/BlowfishDispatch.h"
#include "cipher/blowfish/BlowfishRounds.h"

namespace morvane {

namespace {

// Lane q of the lower register of a pair keeps its own where bit D of q is
// clear and takes lane q - D of the upper one (index 8 + q - D of the two)
// otherwise; the upper one the other way round.
template <int D>
struct TLaneSwap {
    std::int64_t lower[8], upper[8];
};

template <int D>
constexpr TLaneSwap<D> MakeLaneSwap() {
    TLaneSwap<D> m{};
    for (int q = 0; q < 8; ++q) {
        m.lower[q] = q & D ? 8 + q - D : q;
        m.upper[q] = q & D ? 8 + q : q + D;
    }
    return m;
}

template <int D>
constexpr TLaneSwap<D> LaneSwap = MakeLaneSwap<D>();

// One step of the 8 x 8 transpose of 64-bit lanes across eight registers:
// lane q of v[m] trades places with lane q ^ D of v[m ^ D] where bit D of m
// and of q differ. The three steps (D = 1, 2, 4) make the transpose, which
// is its own inverse.
template <int D>
[[gnu::always_inline]] inline void TransposeStep(__m512i (&v)[8]) {
    const __m512i lower = _mm512_loadu_si512(LaneSwap<D>.lower), upper = _mm512_loadu_si512(LaneSwap<D>.upper);
#pragma GCC unroll 8
    for (int m = 0; m < 8; ++m) {
        if (m & D) continue;
        const __m512i a = v[m], b = v[m + D];
        v[m] = _mm512_permutex2var_epi64(a, lower, b);
        v[m + D] = _mm512_permutex2var_epi64(a, upper, b);
    }
}

// The 64 bytes of eight blocks regrouped by byte: lane j * 8 + i takes byte
// j of block i. The same map undoes itself.
[[gnu::always_inline]] inline __m512i ByteGroups(__m512i x) {
    const __m512i map = _mm512_set_epi8(63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6,  //
                                        61, 53, 45, 37, 29, 21, 13, 5, 60, 52, 44, 36, 28, 20, 12, 4,  //
                                        59, 51, 43, 35, 27, 19, 11, 3, 58, 50, 42, 34, 26, 18, 10, 2,  //
                                        57, 49, 41, 33, 25, 17, 9, 1, 56, 48, 40, 32, 24, 16, 8, 0);
    return _mm512_permutexvar_epi8(map, x);
}

[[gnu::always_inline]] inline void TransposeLanes(__m512i (&v)[8]) {
    TransposeStep<1>(v);
    TransposeStep<2>(v);
    TransposeStep<4>(v);
}

struct BlowfishBytePlanes {
    struct T {
        __m512i b[4];
    };
    using Boxes = TBlowfishPlanes;
    static constexpr std::size_t Blocks = 64;

    static void Load(const std::uint8_t* p, T& l, T& r) {
        __m512i v[8];
        // Eight registers of eight blocks each into the eight byte planes
        // of the 64 blocks: v[j] holds byte j of every block, block i at
        // lane i.
#pragma GCC unroll 8
        for (int m = 0; m < 8; ++m) v[m] = ByteGroups(_mm512_loadu_si512(p + 64 * m));
        TransposeLanes(v);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            l.b[j] = v[j];
            r.b[j] = v[4 + j];
        }
    }
    static void Store(std::uint8_t* p, const T& l, const T& r) {
        __m512i v[8];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            v[j] = l.b[j];
            v[4 + j] = r.b[j];
        }
        TransposeLanes(v);
#pragma GCC unroll 8
        for (int m = 0; m < 8; ++m) _mm512_storeu_si512(p + 64 * m, ByteGroups(v[m]));
    }
    static T Key(std::uint32_t w) {
        T k;
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) k.b[j] = _mm512_set1_epi8(static_cast<char>(w >> (24 - 8 * j)));
        return k;
    }
    static T Xor(const T& a, const T& b) {
        T x;
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) x.b[j] = _mm512_xor_si512(a.b[j], b.b[j]);
        return x;
    }
    // A 32-bit addition from the least significant plane up. The carry out
    // of a plane is the top bit of (a & b) | ((a | b) & ~sum), whatever
    // carry went in.
    static T Add(const T& a, const T& b) {
        const __m512i one = _mm512_set1_epi8(1);
        T s;
        __mmask64 carry = 0;
#pragma GCC unroll 4
        for (int j = 3; j >= 0; --j) {
            const __m512i t = _mm512_add_epi8(a.b[j], b.b[j]);
            s.b[j] = j == 3 ? t : _mm512_mask_add_epi8(t, carry, t, one);
            if (j > 0) carry = _mm512_movepi8_mask(_mm512_ternarylogic_epi32(a.b[j], b.b[j], s.b[j], 0xd4));
        }
        return s;
    }
    // Each plane of S-box N at the 64 indices in plane N of x: entries 0 to
    // 127 and 128 to 255 are each one two-register table of vpermi2b, which
    // takes the index's lower seven bits; its top bit chooses between them.
    template <int N>
    static T Box(const T& x, Boxes s) {
        const __m512i index = x.b[N];
        const __mmask64 high = _mm512_movepi8_mask(index);
        T out;
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const std::uint8_t* plane = s[N][j];
            const __m512i lo = _mm512_permutex2var_epi8(_mm512_load_si512(plane), index, _mm512_load_si512(plane + 64));
            const __m512i hi =
                _mm512_permutex2var_epi8(_mm512_load_si512(plane + 128), index, _mm512_load_si512(plane + 192));
            out.b[j] = _mm512_mask_blend_epi8(high, lo, hi);
        }
        return out;
    }
};

// Four groups of 64 blocks keep enough independent lookups in flight; a
// run's last groups go one at a time.
constexpr std::size_t Groups = 4;

template <bool Encipher>
std::size_t Run(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishPlanes planes) {
    const std::size_t i = BlowfishRun<BlowfishBytePlanes, Groups, Encipher>(data, count, p, planes);
    return i + BlowfishRun<BlowfishBytePlanes, 1, Encipher>(data + 8 * i, count - i, p, planes);
}

}  // namespace

std::size_t BlowfishEncipherAvx512Vbmi(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishBoxes,
                                       TBlowfishPlanes planes) {
    return Run<true>(data, count, p, planes);
}

std::size_t BlowfishDecipherAvx512Vbmi(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishBoxes,
                                       TBlowfishPlanes planes) {
    return Run<false>(data, count, p, planes);
}

}  // namespace morvane
