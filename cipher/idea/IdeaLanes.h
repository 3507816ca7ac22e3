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
// at p.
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

// G groups of V::Blocks blocks in place under the 52 subkeys k, the groups
// interleaved step by step: each step of one group waits on the step
// before it, and the other groups fill the wait.
template <class V, int G>
inline void IdeaLanes(std::uint8_t* blocks, const std::uint16_t* k) {
    using T = typename V::T;
    T x1[G], x2[G], x3[G], x4[G];
    for (int g = 0; g < G; ++g) {
        std::uint8_t* const p = blocks + 8 * V::Blocks * g;
        // Rows of two blocks each become four vectors of one word per block.
        const T b0 = LaneByteSwap<V>(V::Load(p, 0)), b1 = LaneByteSwap<V>(V::Load(p, 1));
        const T b2 = LaneByteSwap<V>(V::Load(p, 2)), b3 = LaneByteSwap<V>(V::Load(p, 3));
        const T t0 = V::Unpack16Lo(b0, b1), t1 = V::Unpack16Hi(b0, b1);
        const T t2 = V::Unpack16Lo(b2, b3), t3 = V::Unpack16Hi(b2, b3);
        const T u0 = V::Unpack16Lo(t0, t1), u1 = V::Unpack16Hi(t0, t1);
        const T u2 = V::Unpack16Lo(t2, t3), u3 = V::Unpack16Hi(t2, t3);
        x1[g] = V::Unpack64Lo(u0, u2);
        x2[g] = V::Unpack64Hi(u0, u2);
        x3[g] = V::Unpack64Lo(u1, u3);
        x4[g] = V::Unpack64Hi(u1, u3);
    }

    for (int round = 0; round < 8; ++round, k += 6) {
        T a[G], b[G], c[G], d[G], e[G], f[G];
        for (int g = 0; g < G; ++g) {
            a[g] = LaneMul<V>(x1[g], k[0]);
            b[g] = LaneAdd<V>(x2[g], k[1]);
            c[g] = LaneAdd<V>(x3[g], k[2]);
            d[g] = LaneMul<V>(x4[g], k[3]);
        }
        for (int g = 0; g < G; ++g) e[g] = LaneMul<V>(V::Xor(a[g], c[g]), k[4]);
        for (int g = 0; g < G; ++g) f[g] = LaneMul<V>(V::Add(V::Xor(b[g], d[g]), e[g]), k[5]);
        for (int g = 0; g < G; ++g) {
            const T gg = V::Add(e[g], f[g]);
            x1[g] = V::Xor(a[g], f[g]);
            x2[g] = V::Xor(c[g], f[g]);
            x3[g] = V::Xor(b[g], gg);
            x4[g] = V::Xor(d[g], gg);
        }
    }

    for (int g = 0; g < G; ++g) {
        std::uint8_t* const p = blocks + 8 * V::Blocks * g;
        const T y1 = LaneMul<V>(x1[g], k[0]), y2 = LaneAdd<V>(x3[g], k[1]);
        const T y3 = LaneAdd<V>(x2[g], k[2]), y4 = LaneMul<V>(x4[g], k[3]);
        const T v0 = V::Unpack16Lo(y1, y2), v1 = V::Unpack16Hi(y1, y2);
        const T v2 = V::Unpack16Lo(y3, y4), v3 = V::Unpack16Hi(y3, y4);
        V::Store(p, 0, LaneByteSwap<V>(V::Unpack32Lo(v0, v2)));
        V::Store(p, 1, LaneByteSwap<V>(V::Unpack32Hi(v0, v2)));
        V::Store(p, 2, LaneByteSwap<V>(V::Unpack32Lo(v1, v3)));
        V::Store(p, 3, LaneByteSwap<V>(V::Unpack32Hi(v1, v3)));
    }
}

}  // namespace
}  // namespace morvane
