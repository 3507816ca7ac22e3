#include "cipher/Des.h"

#include <algorithm>
#include <array>
#include <bit>

#include "cipher/ByteOrder.h"

namespace morvane {

namespace {

// The tables of FIPS 46-3, bits numbered from 1 (bit 1 is the most
// significant bit of the first byte).

// clang-format off
constexpr std::uint8_t E[48] = {
    32,  1,  2,  3,  4,  5,   4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,  12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,  20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,  28, 29, 30, 31, 32,  1,
};

constexpr std::uint8_t P[32] = {
    16,  7, 20, 21,  29, 12, 28, 17,   1, 15, 23, 26,   5, 18, 31, 10,
     2,  8, 24, 14,  32, 27,  3,  9,  19, 13, 30,  6,  22, 11,  4, 25,
};

// S1 to S8, four rows of sixteen columns each.
constexpr std::uint8_t S[8][64] = {
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11},
};

constexpr std::uint8_t PC1[56] = {
    57, 49, 41, 33, 25, 17,  9,   1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,  19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,   7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,  21, 13,  5, 28, 20, 12,  4,
};

constexpr std::uint8_t PC2[48] = {
    14, 17, 11, 24,  1,  5,   3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,  16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,  30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,  46, 42, 50, 36, 29, 32,
};

constexpr std::uint8_t Shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// clang-format on

// SP[s][x]: S-box s+1 applied to the 6-bit input x (first input bit most
// significant), its four output bits placed at bits 4s+1..4s+4 of the round
// function output, permuted by P, and rotated left by one bit because the
// rounds keep both halves rotated so (see Crypt).
constexpr std::array<std::array<std::uint32_t, 64>, 8> MakeSP() {
    std::array<std::array<std::uint32_t, 64>, 8> sp{};
    for (int s = 0; s < 8; ++s)
        for (int x = 0; x < 64; ++x) {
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

constexpr auto SP = MakeSP();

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

// f(R, K) with R held rotated left by one bit: then the groups 2, 4, 6, 8
// of E(R) lie in the low six bits of the four bytes of R, and the groups 1,
// 3, 5, 7 in those of R rotated right by four. A round key holds its groups
// in the same places, k[0] the odd ones and k[1] the even ones.
inline std::uint32_t RoundFunction(std::uint32_t r, const std::uint32_t* k) {
    const std::uint32_t odd = std::rotr(r, 4) ^ k[0];
    const std::uint32_t even = r ^ k[1];
    return SP[0][odd >> 24 & 0x3f] | SP[2][odd >> 16 & 0x3f] | SP[4][odd >> 8 & 0x3f] | SP[6][odd & 0x3f] |
           SP[1][even >> 24 & 0x3f] | SP[3][even >> 16 & 0x3f] | SP[5][even >> 8 & 0x3f] | SP[7][even & 0x3f];
}

// One block in place; `step` walks the round keys forwards (+1) or backwards (-1).
inline void Crypt(std::uint8_t* block, const std::uint32_t (*keys)[2], int first, int step) {
    std::uint32_t l = LoadBE32(block), r = LoadBE32(block + 4);
    InitialPermutation(l, r);
    l = std::rotl(l, 1);
    r = std::rotl(r, 1);
    for (int round = 0, k = first; round < 16; round += 2, k += 2 * step) {
        l ^= RoundFunction(r, keys[k]);
        r ^= RoundFunction(l, keys[k + step]);
    }
    l = std::rotr(l, 1);
    r = std::rotr(r, 1);
    FinalPermutation(r, l);  // the pre-output is R16 L16
    StoreBE32(block, r);
    StoreBE32(block + 4, l);
}

inline std::uint8_t GetBit(const std::uint8_t* bytes, int n) { return (bytes[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1; }

}  // namespace

TDES::TDES() { BlockSize = 8; }

void TDES::SetupKey() {
    std::uint8_t key[8] = {};
    for (std::size_t i = 0; i < 8 && i < FKey.Length(); ++i) key[i] = FKey.Byte(i);

    for (int i = 0; i < 28; ++i) {
        KeyLeft[i] = GetBit(key, PC1[i]);
        KeyRight[i] = GetBit(key, PC1[i + 28]);
    }
    for (int round = 0; round < 16; ++round) {
        for (int shift = 0; shift < Shifts[round]; ++shift) {
            std::rotate(KeyLeft, KeyLeft + 1, KeyLeft + 28);
            std::rotate(KeyRight, KeyRight + 1, KeyRight + 28);
        }
        SubKeys[round][0] = SubKeys[round][1] = 0;
        for (int group = 0; group < 8; ++group) {
            std::uint32_t g = 0;
            for (int j = 0; j < 6; ++j) {
                const int b = PC2[group * 6 + j];
                g = g << 1 | (b <= 28 ? KeyLeft[b - 1] : KeyRight[b - 29]);
            }
            // Groups 1 and 2 go to the top byte, 7 and 8 to the bottom one.
            SubKeys[round][group % 2] |= g << (24 - 8 * (group / 2));
        }
    }
    WipeMemory(key, sizeof key);
}

void TDES::EncipherBlock() { Crypt(BlockBuffer, SubKeys, 0, 1); }
void TDES::DecipherBlock() { Crypt(BlockBuffer, SubKeys, 15, -1); }

void TDES::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Crypt(data + 8 * i, SubKeys, 0, 1);
}

void TDES::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Crypt(data + 8 * i, SubKeys, 15, -1);
}

}  // namespace morvane
