// BlowfishRounds: Blowfish's sixteen rounds, written once for every kernel
// over a policy V that says how a half goes through F: the portable kernel's
// shifts and masks, the BMI kernel's bextr (BlowfishAvx2.cpp), or a vector
// lane type. Every path takes its rounds from here: single blocks, the key
// schedule, the runs of blocks several at a time and the serial modes. Each
// file that includes this header compiles it for its own level, so
// everything here has internal linkage.
//
// V provides: T, one half of a block in each lane; Blocks, the blocks a T
// holds; Load(p, l, r) and Store(p, l, r) between Blocks blocks at p and
// their halves (most significant byte first); Key(w), the subkey w in every
// lane; Xor and Add; Boxes, the form of the S-boxes it looks up (the words
// of TBlowFish::SBoxes, or their byte planes); and Box<n>(x, s), S-box n
// looked up at the byte of x that F gives it (n = 0: the most significant
// byte).
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/ByteOrder.h"

namespace morvane {
namespace {

using TBlowfishBoxes = const std::uint32_t (*)[256];

template <class V>
[[gnu::always_inline]] inline typename V::T BlowfishF(typename V::T x, typename V::Boxes s) {
    const auto a = V::template Box<0>(x, s), b = V::template Box<1>(x, s);
    const auto c = V::template Box<2>(x, s), d = V::template Box<3>(x, s);
    return V::Add(V::Xor(V::Add(a, b), c), d);
}

// The halves of N groups of blocks through the rounds together, since each
// round is a chain of dependent table loads and independent chains overlap;
// on return l and r hold the output halves. The subkey goes into a half
// before F is ready, off the chain.
template <class V, std::size_t N, bool Encipher>
[[gnu::always_inline]] inline void BlowfishRounds(typename V::T (&l)[N], typename V::T (&r)[N], const std::uint32_t* p,
                                                  typename V::Boxes s) {
    using T = typename V::T;
    const T first = V::Key(p[Encipher ? 0 : 17]);
    for (std::size_t b = 0; b < N; ++b) l[b] = V::Xor(l[b], first);
    for (std::size_t i = 1; i < 17; i += 2) {
        const T p1 = V::Key(p[Encipher ? i : 17 - i]), p2 = V::Key(p[Encipher ? i + 1 : 16 - i]);
        for (std::size_t b = 0; b < N; ++b) r[b] = V::Xor(V::Xor(r[b], p1), BlowfishF<V>(l[b], s));
        for (std::size_t b = 0; b < N; ++b) l[b] = V::Xor(V::Xor(l[b], p2), BlowfishF<V>(r[b], s));
    }
    const T last = V::Key(p[Encipher ? 17 : 0]);
    for (std::size_t b = 0; b < N; ++b) {
        const T out = V::Xor(r[b], last);
        r[b] = l[b];
        l[b] = out;
    }
}

// N * V::Blocks blocks at data in place.
template <class V, std::size_t N, bool Encipher>
inline void BlowfishLanes(std::uint8_t* data, const std::uint32_t* p, typename V::Boxes s) {
    typename V::T l[N], r[N];
    for (std::size_t b = 0; b < N; ++b) V::Load(data + 8 * V::Blocks * b, l[b], r[b]);
    BlowfishRounds<V, N, Encipher>(l, r, p, s);
    for (std::size_t b = 0; b < N; ++b) V::Store(data + 8 * V::Blocks * b, l[b], r[b]);
}

// The longest run from the start that groups of N * V::Blocks blocks cover;
// returns the blocks taken.
template <class V, std::size_t N, bool Encipher>
inline std::size_t BlowfishRun(std::uint8_t* data, std::size_t count, const std::uint32_t* p, typename V::Boxes s) {
    constexpr std::size_t step = N * V::Blocks;
    std::size_t i = 0;
    for (; i + step <= count; i += step) BlowfishLanes<V, N, Encipher>(data + 8 * i, p, s);
    return i;
}

// One block as the serial modes hold it (cipher/modes/Chaining.h): its two
// words as copied from its bytes, enciphered in place.
template <class V>
[[gnu::always_inline]] inline void BlowfishEncipherWords(std::uint32_t& w0, std::uint32_t& w1, const std::uint32_t* p,
                                                         TBlowfishBoxes s) {
    std::uint32_t l[1] = {BigEndian32(w0)}, r[1] = {BigEndian32(w1)};
    BlowfishRounds<V, 1, true>(l, r, p, s);
    w0 = BigEndian32(l[0]);
    w1 = BigEndian32(r[0]);
}

// The scalar kernels' halves: one block, a 32-bit word each.
struct BlowfishScalar {
    using T = std::uint32_t;
    using Boxes = TBlowfishBoxes;
    static constexpr std::size_t Blocks = 1;
    static void Load(const std::uint8_t* p, T& l, T& r) {
        l = LoadBE32(p);
        r = LoadBE32(p + 4);
    }
    static void Store(std::uint8_t* p, T l, T r) {
        StoreBE32(p, l);
        StoreBE32(p + 4, r);
    }
    static T Key(std::uint32_t w) { return w; }
    static T Xor(T a, T b) { return a ^ b; }
    static T Add(T a, T b) { return a + b; }
};

// The portable index: shifts and masks.
struct BlowfishShiftIndex : BlowfishScalar {
    template <int N>
    static T Box(T x, TBlowfishBoxes s) {
        return s[N][x >> (24 - 8 * N) & 0xff];
    }
};

}  // namespace
}  // namespace morvane
