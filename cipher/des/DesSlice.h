// Bitsliced DES: 64 blocks in each 64-bit lane, for the ECB runs of TDES.
//
// Sixty-four blocks are turned into sixty-four words by a bit-matrix
// transpose, word b holding bit b of every block; DES then becomes a
// fixed circuit on those words: the permutations are only a choice of
// which word to read, the S-boxes are the gate circuits of
// cipher/des/DesSboxes.h, and a round key bit is an all-ones or all-zeros
// mask XORed into a word. The kernel is written once over a lane type V
// (std::uint64_t, or a GCC vector of 64-bit lanes, one 64-block group per
// lane) and over the S-box circuits Boxes, DesGateBoxes (cipher/des/
// DesSboxes.h) unless a level has better ones for its instructions; each
// translation unit that includes this header compiles it for its own
// instruction set, so everything here has internal linkage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX512BW__)
#include <immintrin.h>

#include <bit>
#endif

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

#if defined(__AVX512BW__)
// A byte step on 512-bit lanes as two byte shuffles a pair, each merging
// into one register the bytes the other gives it: the upper half of each
// 2 * Shift-bit unit of v[i] takes the lower half of v[i + Apart]'s, which
// takes the upper half of v[i]'s. (The shifts and masks cost five
// instructions a pair, two of them shifts, which run at the shuffles' rate.)
template <int Shift>
struct TByteSwap {
    std::uint64_t upper;        // a bit per byte: in the upper half of its unit
    alignas(64) char down[64];  // for an upper byte, the byte Shift bits below it
    alignas(64) char up[64];    // for a lower byte, the byte Shift bits above it
};

template <int Shift>
constexpr TByteSwap<Shift> MakeByteSwap() {
    constexpr int apart = Shift / 8;
    TByteSwap<Shift> m{};
    for (int p = 0; p < 64; ++p) {
        const bool upper = p % (2 * apart) >= apart;
        if (upper) m.upper |= std::uint64_t{1} << p;
        // vpshufb indexes within each 16-byte lane
        m.down[p] = static_cast<char>(p % 16 - (upper ? apart : 0));
        m.up[p] = static_cast<char>(p % 16 + (upper ? 0 : apart));
    }
    return m;
}

template <int Shift>
constexpr TByteSwap<Shift> ByteSwap = MakeByteSwap<Shift>();

template <int Shift, int Apart, class V>
[[gnu::always_inline]] inline void ShuffleStep(V (&v)[8]) {
    const __m512i down = _mm512_load_si512(ByteSwap<Shift>.down), up = _mm512_load_si512(ByteSwap<Shift>.up);
    const __mmask64 upper = ByteSwap<Shift>.upper;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        if (i & Apart) continue;
        const __m512i a = std::bit_cast<__m512i>(v[i]), b = std::bit_cast<__m512i>(v[i + Apart]);
        v[i] = std::bit_cast<V>(_mm512_mask_shuffle_epi8(a, upper, b, down));
        v[i + Apart] = std::bit_cast<V>(_mm512_mask_shuffle_epi8(b, ~upper, a, up));
    }
}
#endif

template <class V>
[[gnu::always_inline]] inline void TransposeBytes(V (&v)[8]) {
#if defined(__AVX512BW__)
    if constexpr (sizeof(V) == 64) {
        ShuffleStep<32, 4>(v);
        ShuffleStep<16, 2>(v);
        ShuffleStep<8, 1>(v);
    } else
#endif
    {
        TransposeStep<32, 0x00000000ffffffffull, 4>(v);
        TransposeStep<16, 0x0000ffff0000ffffull, 2>(v);
        TransposeStep<8, 0x00ff00ff00ff00ffull, 1>(v);
    }
}

template <class V>
[[gnu::always_inline]] inline void TransposeBits(V (&v)[8]) {
    TransposeStep<4, 0x0f0f0f0f0f0f0f0full, 4>(v);
    TransposeStep<2, 0x3333333333333333ull, 2>(v);
    TransposeStep<1, 0x5555555555555555ull, 1>(v);
}

// S-box Box+1 of a round: its six inputs are the bits of R that E selects,
// with the round key's bits, and its outputs go into L where P puts them.
template <int Box, class Boxes, class V>
[[gnu::always_inline]] inline void RoundBox(V* l, const V* r, const std::uint64_t* k) {
    constexpr const std::uint8_t* e = des::E + 6 * Box;
    const std::uint64_t* kb = k + 6 * Box;
    const V a1 = r[e[0] - 1] ^ kb[0], a2 = r[e[1] - 1] ^ kb[1], a3 = r[e[2] - 1] ^ kb[2];
    const V a4 = r[e[3] - 1] ^ kb[3], a5 = r[e[4] - 1] ^ kb[4], a6 = r[e[5] - 1] ^ kb[5];
    constexpr const std::uint8_t* to = PInverse.to + 4 * Box;
    Boxes::template Apply<Box>(a1, a2, a3, a4, a5, a6, l[to[0]], l[to[1]], l[to[2]], l[to[3]]);
}

// L ^= f(R, K) for the 48 key masks at k.
template <class Boxes, class V>
[[gnu::always_inline]] inline void SliceRound(V* l, const V* r, const std::uint64_t* k) {
    RoundBox<0, Boxes>(l, r, k);
    RoundBox<1, Boxes>(l, r, k);
    RoundBox<2, Boxes>(l, r, k);
    RoundBox<3, Boxes>(l, r, k);
    RoundBox<4, Boxes>(l, r, k);
    RoundBox<5, Boxes>(l, r, k);
    RoundBox<6, Boxes>(l, r, k);
    RoundBox<7, Boxes>(l, r, k);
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
template <class V, class Boxes, bool Decrypt>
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
        SliceRound<Boxes>(l, r, keys[Decrypt ? 15 - round : round]);
        SliceRound<Boxes>(r, l, keys[Decrypt ? 14 - round : round + 1]);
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
template <class V, class Boxes = DesGateBoxes>
inline void SliceRun(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt) {
    for (std::size_t i = 0; i < batches; ++i, data += 8 * SliceBlocks<V>)
        decrypt ? SliceBatch<V, Boxes, true>(data, keys) : SliceBatch<V, Boxes, false>(data, keys);
}

}  // namespace
}  // namespace morvane
