// DesTableRounds: table-driven DES on one block at a time, from the
// standard's tables (DesStandard.h): the transform behind TDES's
// single-block slots, its serial CBC and CFB encryption and the ends of ECB
// runs too short for the bitsliced kernels.
//
// The S-boxes are merged with the permutation P into eight tables of 32-bit
// words, the initial and final permutations are done by bit swaps, and the
// sixteen rounds keep both halves in registers, rotated left by one bit so
// that every S-box input lies in the low six bits of a byte. The tables
// have 256 entries that ignore the top two bits of their index: a byte is
// taken out of a word without masking.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "cipher/des/DesStandard.h"

namespace morvane::des {

// Round keys as the table rounds use them: the 6-bit key groups 1, 3, 5, 7
// in the low bits of the four bytes of the first word, 2, 4, 6, 8 in the
// second, groups 1 and 2 in the top bytes.
using TableKeys = std::uint32_t[16][2];

// SP[s][x]: S-box s+1 applied to the low six bits of x (first input bit
// most significant), its four output bits placed at bits 4s+1..4s+4 of the
// round function's output, permuted by P and rotated left by one bit.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeSP() {
    std::array<std::array<std::uint32_t, 256>, 8> sp{};
    for (int s = 0; s < 8; ++s)
        for (int x = 0; x < 256; ++x) {
            const int row = ((x >> 4) & 2) | (x & 1);
            const int column = (x >> 1) & 15;
            const std::uint32_t placed = static_cast<std::uint32_t>(S[s][row * 16 + column]) << (28 - 4 * s);
            std::uint32_t out = 0;
            for (int i = 0; i < 32; ++i)
                if (placed & (0x80000000u >> (P[i] - 1))) out |= 0x80000000u >> i;
            sp[s][x] = std::rotl(out, 1);
        }
    return sp;
}

inline constexpr auto SP = MakeSP();

// The initial permutation by five exchanges of bit groups between the
// halves, leaving L0 and R0 in place (each most significant bit first).
// clang-format off
inline void InitialPermutation(std::uint32_t& l, std::uint32_t& r) {
    std::uint32_t t;
    t = ((l >> 4) ^ r) & 0x0f0f0f0fu;  r ^= t; l ^= t << 4;
    t = ((l >> 16) ^ r) & 0x0000ffffu; r ^= t; l ^= t << 16;
    t = ((r >> 2) ^ l) & 0x33333333u;  l ^= t; r ^= t << 2;
    t = ((r >> 8) ^ l) & 0x00ff00ffu;  l ^= t; r ^= t << 8;
    t = ((l >> 1) ^ r) & 0x55555555u;  r ^= t; l ^= t << 1;
}

// The inverse: the same exchanges in reverse order.
inline void FinalPermutation(std::uint32_t& l, std::uint32_t& r) {
    std::uint32_t t;
    t = ((l >> 1) ^ r) & 0x55555555u;  r ^= t; l ^= t << 1;
    t = ((r >> 8) ^ l) & 0x00ff00ffu;  l ^= t; r ^= t << 8;
    t = ((r >> 2) ^ l) & 0x33333333u;  l ^= t; r ^= t << 2;
    t = ((l >> 16) ^ r) & 0x0000ffffu; r ^= t; l ^= t << 16;
    t = ((l >> 4) ^ r) & 0x0f0f0f0fu;  r ^= t; l ^= t << 4;
}
// clang-format on

// L ^ f(R, K) with R held rotated left by one bit: then the groups 2, 4, 6,
// 8 of E(R) lie in the low six bits of the four bytes of R, and the groups
// 1, 3, 5, 7 in those of R rotated right by four. The lookups are combined
// as a tree, not a chain: in the serial modes a round's latency is the
// cipher's speed.
inline std::uint32_t Round(std::uint32_t l, std::uint32_t r, const std::uint32_t* k) {
    const std::uint32_t odd = std::rotr(r, 4) ^ k[0];
    const std::uint32_t even = r ^ k[1];
    const std::uint32_t a = (SP[0][odd >> 24] ^ SP[1][even >> 24]) ^ (SP[6][odd & 0xff] ^ SP[7][even & 0xff]);
    const std::uint32_t b = (SP[4][odd >> 8 & 0xff] ^ SP[5][even >> 8 & 0xff]) ^ (SP[2][odd >> 16 & 0xff] ^ l);
    return (a ^ b) ^ SP[3][even >> 16 & 0xff];
}

// A block inside the rounds: the halves after the initial permutation, each
// rotated left by one bit, L in the high word. Entering and leaving are
// bit permutations, so they commute with exclusive-or.
inline std::uint64_t Enter(std::uint32_t l, std::uint32_t r) {
    InitialPermutation(l, r);
    return std::uint64_t{std::rotl(l, 1)} << 32 | std::rotl(r, 1);
}

// The sixteen rounds, ending with the halves swapped (the pre-output R16 L16).
template <bool Decrypt>
inline std::uint64_t Rounds(std::uint64_t block, const TableKeys& keys) {
    std::uint32_t l = static_cast<std::uint32_t>(block >> 32), r = static_cast<std::uint32_t>(block);
    for (int round = 0; round < 16; round += 2) {
        l = Round(l, r, keys[Decrypt ? 15 - round : round]);
        r = Round(r, l, keys[Decrypt ? 14 - round : round + 1]);
    }
    return std::uint64_t{r} << 32 | l;
}

// Leaves the rounds: the two halves of the output block, first bytes first.
inline void Leave(std::uint64_t block, std::uint32_t& hi, std::uint32_t& lo) {
    hi = std::rotr(static_cast<std::uint32_t>(block >> 32), 1);
    lo = std::rotr(static_cast<std::uint32_t>(block), 1);
    FinalPermutation(hi, lo);
}

}  // namespace morvane::des
