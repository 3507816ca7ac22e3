// IdeaLanes: IDEA on many blocks side by side, one 16-bit vector lane per
// block, for the ECB runs of TIDEA. The kernel is written once over a
// vector type V; each translation unit that includes this header gives it
// the vector instructions it is compiled for (SSE2 in Idea.cpp, AVX2 in
// IdeaAvx2.cpp, AVX-512 in IdeaAvx512.cpp), so everything here has
// internal linkage.
//
// V is one of the 16-bit lane adapters of cipher/simd/ (its type T of
// 128-bit groups, one, two or four, each holding two blocks, and the lane
// operations named below, the unpacks within each 128-bit group) with two
// more: Load(p, row)/Store(p, row, v) for row 0 to 3 of the Blocks blocks
// at p. An adapter may instead bring its own way in and out of the lanes,
// LoadWords(p, x1, x2, x3, x4) and StoreWords(p, y1, y2, y3, y4) (the four
// words of Blocks blocks, one vector each, in any lane order that the two
// share), and its own Mul(x, key), used in place of LaneMul.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {
namespace {

template <class V>
inline typename V::T LaneByteSwap(typename V::T v) {
    return V::Or(V::Shl8(v), V::Shr8(v));
}

// Mul in every lane. For a product that is not zero, lo - hi, plus 1 where
// lo < hi (V::Borrow). A lane of x that is 0 stands for
// 65536 and gives 1 - key; there both halves of the product are 0, so the
// product lane is 0 and the fix is or-ed in. A key of 0 gives 1 - x.
template <class V>
inline typename V::T LaneMul(typename V::T x, std::uint16_t key) {
    using T = typename V::T;
    if (key == 0) return V::Sub(V::Set1(1), x);
    const T k = V::Set1(key);
    const T lo = V::MulLo(x, k), hi = V::MulHi(x, k);
    const T product = V::Add(V::Sub(lo, hi), V::Borrow(lo, hi));
    const T fix = V::And(V::CmpEq(x, V::Set1(0)), V::Set1(static_cast<std::uint16_t>(1 - key)));
    return V::Or(product, fix);
}

template <class V>
inline typename V::T LaneAdd(typename V::T x, std::uint16_t key) {
    return V::Add(x, V::Set1(key));
}

// Mul in every lane by the subkey: V's own multiplication where it has one.
template <class V>
inline typename V::T KeyMul(typename V::T x, std::uint16_t key) {
    if constexpr (requires { V::Mul(x, key); }) return V::Mul(x, key);
    else return LaneMul<V>(x, key);
}

// The four words of V::Blocks blocks at p, one vector each: V's own way in
// where it has one, else rows of two blocks each, byte-swapped, through the
// unpacks.
template <class V>
inline void LoadWords(const std::uint8_t* p, typename V::T& x1, typename V::T& x2, typename V::T& x3,
                      typename V::T& x4) {
    using T = typename V::T;
    if constexpr (requires { V::LoadWords(p, x1, x2, x3, x4); }) {
        V::LoadWords(p, x1, x2, x3, x4);
    } else {
        const T b0 = LaneByteSwap<V>(V::Load(p, 0)), b1 = LaneByteSwap<V>(V::Load(p, 1));
        const T b2 = LaneByteSwap<V>(V::Load(p, 2)), b3 = LaneByteSwap<V>(V::Load(p, 3));
        const T t0 = V::Unpack16Lo(b0, b1), t1 = V::Unpack16Hi(b0, b1);
        const T t2 = V::Unpack16Lo(b2, b3), t3 = V::Unpack16Hi(b2, b3);
        const T u0 = V::Unpack16Lo(t0, t1), u1 = V::Unpack16Hi(t0, t1);
        const T u2 = V::Unpack16Lo(t2, t3), u3 = V::Unpack16Hi(t2, t3);
        x1 = V::Unpack64Lo(u0, u2);
        x2 = V::Unpack64Hi(u0, u2);
        x3 = V::Unpack64Lo(u1, u3);
        x4 = V::Unpack64Hi(u1, u3);
    }
}

// The way back, from the words y1 to y4 of V::Blocks blocks to their bytes
// at p.
template <class V>
inline void StoreWords(std::uint8_t* p, typename V::T y1, typename V::T y2, typename V::T y3, typename V::T y4) {
    using T = typename V::T;
    if constexpr (requires { V::StoreWords(p, y1, y2, y3, y4); }) {
        V::StoreWords(p, y1, y2, y3, y4);
    } else {
        const T v0 = V::Unpack16Lo(y1, y2), v1 = V::Unpack16Hi(y1, y2);
        const T v2 = V::Unpack16Lo(y3, y4), v3 = V::Unpack16Hi(y3, y4);
        V::Store(p, 0, LaneByteSwap<V>(V::Unpack32Lo(v0, v2)));
        V::Store(p, 1, LaneByteSwap<V>(V::Unpack32Hi(v0, v2)));
        V::Store(p, 2, LaneByteSwap<V>(V::Unpack32Lo(v1, v3)));
        V::Store(p, 3, LaneByteSwap<V>(V::Unpack32Hi(v1, v3)));
    }
}

// G groups of V::Blocks blocks in place under the 52 subkeys k, the groups
// interleaved step by step: each step of one group waits on the step
// before it, and the other groups fill the wait. The loops over the groups
// are unrolled so that the compiler keeps each group's words in registers.
template <class V, int G>
inline void IdeaLanes(std::uint8_t* blocks, const std::uint16_t* k) {
    using T = typename V::T;
    T x1[G], x2[G], x3[G], x4[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) LoadWords<V>(blocks + 8 * V::Blocks * g, x1[g], x2[g], x3[g], x4[g]);

    for (int round = 0; round < 8; ++round, k += 6) {
        T a[G], b[G], c[G], d[G], e[G], f[G];
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) {
            a[g] = KeyMul<V>(x1[g], k[0]);
            b[g] = LaneAdd<V>(x2[g], k[1]);
            c[g] = LaneAdd<V>(x3[g], k[2]);
            d[g] = KeyMul<V>(x4[g], k[3]);
        }
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) e[g] = KeyMul<V>(V::Xor(a[g], c[g]), k[4]);
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) f[g] = KeyMul<V>(V::Add(V::Xor(b[g], d[g]), e[g]), k[5]);
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) {
            const T gg = V::Add(e[g], f[g]);
            x1[g] = V::Xor(a[g], f[g]);
            x2[g] = V::Xor(c[g], f[g]);
            x3[g] = V::Xor(b[g], gg);
            x4[g] = V::Xor(d[g], gg);
        }
    }

#pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
        StoreWords<V>(blocks + 8 * V::Blocks * g, KeyMul<V>(x1[g], k[0]), LaneAdd<V>(x3[g], k[1]),
                      LaneAdd<V>(x2[g], k[2]), KeyMul<V>(x4[g], k[3]));
}

// The longest run from the start that whole groups of V::Blocks cover: G
// groups at a time (G a power of two), then what is left in half as many,
// and half of that, down to one, so that a short end still has several
// groups side by side. Returns the blocks taken.
template <class V, int G>
inline std::size_t IdeaRun(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    static_assert(G > 0 && (G & (G - 1)) == 0, "groups halve down to one");
    constexpr std::size_t Step = G * V::Blocks;
    std::size_t i = 0;
    for (; i + Step <= count; i += Step) IdeaLanes<V, G>(data + 8 * i, keys);
    if constexpr (G > 1) i += IdeaRun<V, G / 2>(data + 8 * i, count - i, keys);
    return i;
}

}  // namespace
}  // namespace morvane
