// IDEA on many blocks side by side, one 16-bit vector lane per block, for
// the ECB runs of TIDEA. The kernel is written once over a vector type V;
// each translation unit that includes this header gives it the vector
// instructions it is compiled for (SSE2 in Idea.cpp, AVX2 in
// IdeaAvx2.cpp), so everything here has internal linkage.
//
// V provides: a type T of 128-bit groups (one or two), each holding two
// blocks; Load(p, row)/Store(p, row, v) for row 0 to 3 of Blocks blocks at p;
// the 16-bit lane operations named below; Unpack* within each 128-bit group.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {
namespace {

template <class V>
inline typename V::T LaneByteSwap(typename V::T v) {
    return V::Or(V::Shl8(v), V::Shr8(v));
}

// Mul in every lane: lo - hi + (lo < hi) for a product that is not zero;
// when a factor is 0 both halves of the product are 0, and 1 - x - k is
// added in instead.
template <class V>
inline typename V::T LaneMul(typename V::T x, std::uint16_t key) {
    using T = typename V::T;
    const T k = V::Set1(key);
    const T lo = V::MulLo(x, k), hi = V::MulHi(x, k);
    const T sign = V::Set1(0x8000);
    const T borrow = V::CmpGt(V::Xor(hi, sign), V::Xor(lo, sign));  // all ones where lo < hi
    const T product = V::Sub(V::Sub(lo, hi), borrow);
    const T anyZero = key == 0 ? V::Set1(0xffff) : V::CmpEq(x, V::Set1(0));
    const T fix = V::Sub(V::Sub(V::Set1(1), x), k);
    return V::Or(product, V::And(anyZero, fix));
}

template <class V>
inline typename V::T LaneAdd(typename V::T x, std::uint16_t key) {
    return V::Add(x, V::Set1(key));
}

// V::Blocks blocks in place under the 52 subkeys k.
template <class V>
inline void IdeaLanes(std::uint8_t* blocks, const std::uint16_t* k) {
    using T = typename V::T;
    // Rows of two blocks each become four vectors of one word per block.
    const T b0 = LaneByteSwap<V>(V::Load(blocks, 0)), b1 = LaneByteSwap<V>(V::Load(blocks, 1));
    const T b2 = LaneByteSwap<V>(V::Load(blocks, 2)), b3 = LaneByteSwap<V>(V::Load(blocks, 3));
    const T t0 = V::Unpack16Lo(b0, b1), t1 = V::Unpack16Hi(b0, b1);
    const T t2 = V::Unpack16Lo(b2, b3), t3 = V::Unpack16Hi(b2, b3);
    const T u0 = V::Unpack16Lo(t0, t1), u1 = V::Unpack16Hi(t0, t1);
    const T u2 = V::Unpack16Lo(t2, t3), u3 = V::Unpack16Hi(t2, t3);
    T x1 = V::Unpack64Lo(u0, u2), x2 = V::Unpack64Hi(u0, u2);
    T x3 = V::Unpack64Lo(u1, u3), x4 = V::Unpack64Hi(u1, u3);

    for (int round = 0; round < 8; ++round, k += 6) {
        const T a = LaneMul<V>(x1, k[0]);
        const T b = LaneAdd<V>(x2, k[1]);
        const T c = LaneAdd<V>(x3, k[2]);
        const T d = LaneMul<V>(x4, k[3]);
        const T e = LaneMul<V>(V::Xor(a, c), k[4]);
        const T f = LaneMul<V>(V::Add(V::Xor(b, d), e), k[5]);
        const T g = V::Add(e, f);
        x1 = V::Xor(a, f);
        x2 = V::Xor(c, f);
        x3 = V::Xor(b, g);
        x4 = V::Xor(d, g);
    }
    const T y1 = LaneMul<V>(x1, k[0]), y2 = LaneAdd<V>(x3, k[1]), y3 = LaneAdd<V>(x2, k[2]), y4 = LaneMul<V>(x4, k[3]);

    const T v0 = V::Unpack16Lo(y1, y2), v1 = V::Unpack16Hi(y1, y2);
    const T v2 = V::Unpack16Lo(y3, y4), v3 = V::Unpack16Hi(y3, y4);
    V::Store(blocks, 0, LaneByteSwap<V>(V::Unpack32Lo(v0, v2)));
    V::Store(blocks, 1, LaneByteSwap<V>(V::Unpack32Hi(v0, v2)));
    V::Store(blocks, 2, LaneByteSwap<V>(V::Unpack32Lo(v1, v3)));
    V::Store(blocks, 3, LaneByteSwap<V>(V::Unpack32Hi(v1, v3)));
}

}  // namespace
}  // namespace morvane

namespace morvane {

// The AVX2 kernel (IdeaAvx2.cpp) on count blocks, count a multiple of 16;
// built only where MORVANE_X86_KERNELS is defined, run only where the
// processor has AVX2.
void IdeaBlocksAvx2(std::uint8_t* data, std::size_t count, const std::uint16_t* keys);

}  // namespace morvane
