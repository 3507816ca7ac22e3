// Bitsliced DES: 64 blocks in each 64-bit lane, for the ECB runs of TDES.
//
// Sixty-four blocks are turned into sixty-four words by a bit-matrix
// transpose, word b holding bit b of every block; DES then becomes a
// fixed circuit on those words: the permutations are only a choice of
// which word to read, the S-boxes are the gate circuits of
// cipher/des/DesSboxes.h, and a round key bit is an all-ones or all-zeros
// mask XORed into a word. The kernel is written once over a lane type V
// (std::uint64_t, or a GCC vector of 64-bit lanes, one 64-block group per
// lane); each translation unit that includes this header compiles it for
// its own instruction set, so everything here has internal linkage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des/DesDispatch.h"
#include "cipher/des/DesSboxes.h"
#include "cipher/des/DesStandard.h"

namespace morvane {
namespace {

// Blocks per batch for a lane type.
template <class V>
constexpr std::size_t SliceBlocks = 64 * (sizeof(V) / 8);

// The word that holds DES bit n (from 1) of the blocks after the transpose:
// a block is loaded as a little-endian 64-bit word, so bit 1, the top bit of
// its first byte, is that word's bit 7.
constexpr int Slot(int n) { return (n - 1) / 8 * 8 + 7 - (n - 1) % 8; }

// For each bit of the S-box outputs (S1's first bit is 1), the bit of the
// round function output that P moves it to, from 0.
constexpr auto MakePInverse() {
    struct {
        std::uint8_t to[32];
    } inverse{};
    for (int i = 0; i < 32; ++i) inverse.to[des::P[i] - 1] = static_cast<std::uint8_t>(i);
    return inverse;
}

constexpr auto PInverse = MakePInverse();

// The bit-matrix transpose that turns 64 blocks into 64 words (bit b of
// row i becomes bit i of word b) is six steps, each exchanging bit s of the
// row number with bit s of the column number for s = 32, 16, 8, 4, 2, 1.
// The steps commute, and each involves only the rows that differ in bit s,
// so they run as two passes over groups of eight rows held in registers:
// the byte steps (32, 16, 8) on rows b, b + 8, ..., b + 56, and the bit
// steps (4, 2, 1) on rows 8a to 8a + 7. The transpose is its own inverse.
template <int Shift, std::uint64_t Mask, int Apart, class V>
[[gnu::always_inline]] inline void TransposeStep(V (&v)[8]) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        if (i & Apart) continue;
        const V t = ((v[i] >> Shift) ^ v[i + Apart]) & Mask;
        v[i + Apart] ^= t;
        v[i] ^= t << Shift;
    }
}

template <class V>
[[gnu::always_inline]] inline void TransposeBytes(V (&v)[8]) {
    TransposeStep<32, 0x00000000ffffffffull, 4>(v);
    TransposeStep<16, 0x0000ffff0000ffffull, 2>(v);
    TransposeStep<8, 0x00ff00ff00ff00ffull, 1>(v);
}

template <class V>
[[gnu::always_inline]] inline void TransposeBits(V (&v)[8]) {
    TransposeStep<4, 0x0f0f0f0f0f0f0f0full, 4>(v);
    TransposeStep<2, 0x3333333333333333ull, 2>(v);
    TransposeStep<1, 0x5555555555555555ull, 1>(v);
}

// S-box Box+1 of a round: its six inputs are the bits of R that E selects,
// with the round key's bits, and its outputs go into L where P puts them.
template <int Box, class V>
[[gnu::always_inline]] inline void RoundBox(V* l, const V* r, const std::uint64_t* k) {
    constexpr const std::uint8_t* e = des::E + 6 * Box;
    const std::uint64_t* kb = k + 6 * Box;
    const V a1 = r[e[0] - 1] ^ kb[0], a2 = r[e[1] - 1] ^ kb[1], a3 = r[e[2] - 1] ^ kb[2];
    const V a4 = r[e[3] - 1] ^ kb[3], a5 = r[e[4] - 1] ^ kb[4], a6 = r[e[5] - 1] ^ kb[5];
    constexpr const std::uint8_t* to = PInverse.to + 4 * Box;
    V &o1 = l[to[0]], &o2 = l[to[1]], &o3 = l[to[2]], &o4 = l[to[3]];
    if constexpr (Box == 0) S1(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    if constexpr (Box == 1) S2(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    if constexpr (Box == 2) S3(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    if constexpr (Box == 3) S4(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    if constexpr (Box == 4) S5(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    if constexpr (Box == 5) S6(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    if constexpr (Box == 6) S7(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    if constexpr (Box == 7) S8(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
}

// L ^= f(R, K) for the 48 key masks at k.
template <class V>
[[gnu::always_inline]] inline void SliceRound(V* l, const V* r, const std::uint64_t* k) {
    RoundBox<0>(l, r, k);
    RoundBox<1>(l, r, k);
    RoundBox<2>(l, r, k);
    RoundBox<3>(l, r, k);
    RoundBox<4>(l, r, k);
    RoundBox<5>(l, r, k);
    RoundBox<6>(l, r, k);
    RoundBox<7>(l, r, k);
}

// The moves between the transposed words and the halves. in[b]: where word
// b goes in L0 R0, the initial permutation; out[b]: where word b of the
// output comes from in L16 R16, the final permutation read from the
// pre-output R16 L16. (Word b holds DES bit n where Slot(n) = b.)
struct TSlotMaps {
    std::uint8_t in[64];
    std::uint8_t out[64];
};

constexpr TSlotMaps MakeSlotMaps() {
    TSlotMaps m{};
    for (int i = 0; i < 64; ++i) m.in[Slot(des::IP[i])] = static_cast<std::uint8_t>(i);
    for (int n = 1; n <= 64; ++n) {
        const int b = des::FP[n - 1];  // bit b of R16 L16
        m.out[Slot(n)] = static_cast<std::uint8_t>(b <= 32 ? 32 + b - 1 : b - 33);
    }
    return m;
}

constexpr TSlotMaps SlotMaps = MakeSlotMaps();

// SliceBlocks<V> blocks at data in place. Row i of the batch is the
// sizeof(V) bytes from sizeof(V) * i on; with n lanes, lane q of it is block
// n * i + q, and each lane is transposed on its own.
template <class V, bool Decrypt>
inline void SliceBatch(std::uint8_t* data, const TDesSliceKeys& keys) {
    constexpr std::size_t rowBytes = sizeof(V);
    V w[64];
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        V v[8];
#pragma GCC unroll 8
        for (int a = 0; a < 8; ++a) std::memcpy(&v[a], data + rowBytes * (8 * a + b), rowBytes);
        TransposeBytes(v);
#pragma GCC unroll 8
        for (int a = 0; a < 8; ++a) w[8 * a + b] = v[a];
    }
    V lr[64];  // L, then R
#pragma GCC unroll 8
    for (int a = 0; a < 8; ++a) {
        V v[8];
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) v[c] = w[8 * a + c];
        TransposeBits(v);
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) lr[SlotMaps.in[8 * a + c]] = v[c];
    }

    V* const l = lr;
    V* const r = lr + 32;
    for (int round = 0; round < 16; round += 2) {
        SliceRound(l, r, keys[Decrypt ? 15 - round : round]);
        SliceRound(r, l, keys[Decrypt ? 14 - round : round + 1]);
    }

#pragma GCC unroll 8
    for (int a = 0; a < 8; ++a) {
        V v[8];
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) v[c] = lr[SlotMaps.out[8 * a + c]];
        TransposeBits(v);
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c) w[8 * a + c] = v[c];
    }
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        V v[8];
#pragma GCC unroll 8
        for (int a = 0; a < 8; ++a) v[a] = w[8 * a + b];
        TransposeBytes(v);
#pragma GCC unroll 8
        for (int a = 0; a < 8; ++a) std::memcpy(data + rowBytes * (8 * a + b), &v[a], rowBytes);
    }
}

// `batches` whole batches from data on.
template <class V>
inline void SliceRun(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt) {
    for (std::size_t i = 0; i < batches; ++i, data += 8 * SliceBlocks<V>)
        decrypt ? SliceBatch<V, true>(data, keys) : SliceBatch<V, false>(data, keys);
}

}  // namespace
}  // namespace morvane
