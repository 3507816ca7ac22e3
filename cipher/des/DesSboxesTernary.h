// The eight DES S-boxes as circuits of three-input gates, for bitsliced DES
// where one instruction computes any function of three words: vpternlogq
// in AVX-512, whose immediate is the function's truth table.
//
// The circuits are Sovyn Y.'s (2024), published with the bitslice DES
// S-boxes of Openwall's John the Ripper for NVIDIA's LOP3.LUT and AVX-512's
// VPTERNLOG: 23, 22, 24, 17, 23, 22, 23 and 23 gates, 177 for the eight
// against the 353 two-input gates of cipher/des/DesSboxes.h. A box takes
// and gives its bits as those do (a1..a6 in, the four outputs XORed into
// o1..o4, most significant first). A temporary is named after its truth
// table over the six inputs, bit x for the input whose bits are those of x,
// a1 the most significant, which lets a reader check each gate.
//
// V is any type with the bitwise operators; on 512-bit lanes in a file
// built for AVX-512 each gate is one vpternlogq, elsewhere it is spelt out
// in AND, OR and NOT (for the tests, which check the circuits on any
// processor).
#pragma once

#include <bit>
#include <cstdint>

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace morvane {
namespace {

// f(a, b, c) for the truth table Imm, bit 4a + 2b + c of which is f there,
// spelt out as the OR of its minterms. Only the tests run it; out of line,
// each gate is compiled once instead of in every round.
template <std::uint8_t Imm, class V>
[[gnu::noinline]] V TernarySpelt(V a, V b, V c) {
    // XORing an operand with itself gives an all-zero word using only the bitwise operators, so V
    // needs no constructor from 0. An Imm of 0 would return this word unchanged.
    V f = a ^ a;
    // Bits 4, 2 and 1 of i say whether a, b and c enter the product plain or inverted, so the
    // product is set just in the lanes where the three inputs spell i. With Imm 0x96, bits 1, 2, 4
    // and 7 are set: the products for 001, 010, 100 and 111 are ORed, which is a ^ b ^ c.
    for (int i = 0; i < 8; ++i)
        if (Imm >> i & 1) f |= (i & 4 ? a : ~a) & (i & 2 ? b : ~b) & (i & 1 ? c : ~c);
    return f;
}

// Operand order is part of the function: a weighs 4 in the table index, b weighs 2 and c weighs 1,
// so swapping two arguments needs a matching permutation of Imm. Imm is a template parameter
// because the instruction encodes it as an immediate. The body differs with the build flags; the
// unnamed namespace gives each source file its own copy, so files built with and without AVX-512
// can be linked together.
template <std::uint8_t Imm, class V>
[[gnu::always_inline]] inline V Ternary(V a, V b, V c) {
#if defined(__AVX512F__)
    // std::bit_cast compiles only between types of equal size, so the width must be tested with if
    // constexpr, which drops this branch for other V. The preprocessor test is needed as well,
    // since __m512i and the intrinsic are declared only when the header above is included. The
    // trailing else pairs with the block after #endif, which stands alone in other builds.
    if constexpr (sizeof(V) == 64) {
        return std::bit_cast<V>(_mm512_ternarylogic_epi64(std::bit_cast<__m512i>(a), std::bit_cast<__m512i>(b),
                                                          std::bit_cast<__m512i>(c), Imm));
    } else
#endif
    {
        // Reached for every V that is not 64 bytes wide, even in an AVX-512 build, so a plain
        // 64-bit integer can go through the same circuits and be compared with the names of the
        // temporaries.
        return TernarySpelt<Imm>(a, b, c);
    }
}

// The inputs are taken by value, so XORing into o1..o4 midway cannot disturb a later gate even if
// the caller's outputs and inputs overlap. The outputs must hold valid words beforehand, as they
// are updated, not assigned. Worked for input 000000, bit 0 of each table: o1 takes 1 from
// 0x...7619, and the last gates of o2, o3 and o4 give 1, 1 and 0, hence 1110, or 14.
template <class V>
[[gnu::always_inline]] inline void TernaryS1(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    // To check a gate, set a1 = 0xFFFFFFFF00000000, a2 = 0xFFFF0000FFFF0000, a3 = 0xFF00 repeated,
    // a4 = 0xF0, a5 = 0xCC and a6 = 0xAA repeated. Here 0x29 has bits 0, 3 and 5 set, so (a3, a2,
    // a1) must be 000, 011 or 101. These fill the lowest byte, the byte 00FF leaves set at the
    // top, and the FF of the next half-word: 00FFFF00000000FF.
    const V x00FFFF00000000FF = Ternary<0x29>(a3, a2, a1);
    // 0x96 is the three-way XOR and 0x69 its complement; both recur in the other boxes and do not
    // depend on operand order. Here a6 ^ a5 is 0x66 repeated, and XOR with 00FFFF00000000FF
    // inverts the bytes that are FF there, giving 99.
    const V x6699996666666699 = Ternary<0x96>(a6, a5, x00FFFF00000000FF);
    const V x2222222277777777 = Ternary<0x35>(a6, a5, a1);
    const V x0F220F220F770F77 = Ternary<0x2E>(a4, a3, x2222222277777777);
    const V x77BB448877778844 = Ternary<0x9C>(a5, a2, x6699996666666699);
    const V x7840B087787887B0 = Ternary<0x61>(a4, x00FFFF00000000FF, x77BB448877778844);
    // 0xC5 is a selection: where the first operand is 1 the second passes, elsewhere the inverted
    // third. In the lowest hex digit, 7 selects between 9 and the inverse of 0, which gives 9.
    const V x869D497A86E67619 = Ternary<0xC5>(x0F220F220F770F77, x6699996666666699, x7840B087787887B0);
    // The word keeps its own name because a later gate reads it again. o1 cannot serve there,
    // since it also carries whatever the caller had in it.
    o1 ^= x869D497A86E67619;
    const V x33CCCC33CCCCCC00 = Ternary<0x94>(a5, a1, x00FFFF00000000FF);
    const V x6F69696F6F6F6F69 = Ternary<0x6B>(a4, x00FFFF00000000FF, x6699996666666699);
    // 0xD8 selects by its last operand: the second where that is 1, the first where it is 0.
    const V xF8D6B69768680720 = Ternary<0xD8>(a1, x7840B087787887B0, x6F69696F6F6F6F69);
    const V xF005F005F005F005 = Ternary<0x89>(a6, a4, a3);
    const V x699DF99C699C699D = Ternary<0xE9>(xF005F005F005F005, x00FFFF00000000FF, x6699996666666699);
    o2 ^= Ternary<0xC6>(x33CCCC33CCCCCC00, xF8D6B69768680720, x699DF99C699C699D);
    // Bits 5 and 7 of 0xA0 differ only in the middle operand, so a6 has no effect here and the
    // gate is a2 AND the third word. A two-input gate still has to fill all three operands.
    const V x6F6900006F6F0000 = Ternary<0xA0>(a2, a6, x6F69696F6F6F6F69);
    const V x0100040501010104 = Ternary<0x01>(x869D497A86E67619, a6, a4);
    const V x01FF04FAFF01FF04 = Ternary<0xB6>(a3, a1, x0100040501010104);
    const V xFFFF6600FF00FFFF = Ternary<0x7C>(a3, x00FFFF00000000FF, x6699996666666699);
    const V xB48CEDFCB4CF4B7C = Ternary<0x79>(a5, x7840B087787887B0, xFFFF6600FF00FFFF);
    o4 ^= Ternary<0xC6>(x6F6900006F6F0000, x01FF04FAFF01FF04, xB48CEDFCB4CF4B7C);
    const V xFFFFFFFF08080808 = Ternary<0xCD>(a4, a1, x2222222277777777);
    const V x07294D6D60600F28 = Ternary<0xDA>(xF8D6B69768680720, x0100040501010104, xFFFFFFFF08080808);
    const V x20C8108920021C01 = Ternary<0x81>(a6, x77BB448877778844, xB48CEDFCB4CF4B7C);
    o3 ^= Ternary<0xE3>(xFFFF6600FF00FFFF, x07294D6D60600F28, x20C8108920021C01);
}

// The outputs come out in the order o2, o1, o4, o3, and the first three words feed the gates after
// them. The order is therefore fixed by data flow: a gate can move only as far as its operands
// allow.
template <class V>
[[gnu::always_inline]] inline void TernaryS2(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x3C3C3C3CC3C3C3C3 = Ternary<0x69>(a5, a4, a1);
    const V xAA00AA55AA00AA55 = Ternary<0xC1>(a6, a3, a2);
    const V x99999999DDDDDDDD = Ternary<0xC7>(a6, a5, a1);
    const V x099009900DD00DD0 = Ternary<0x28>(a4, a3, x99999999DDDDDDDD);
    const V x5CC5A22A5885A22A = Ternary<0x94>(a6, a2, x099009900DD00DD0);
    const V x68F93C169346C3E9 = Ternary<0xD2>(x3C3C3C3CC3C3C3C3, xAA00AA55AA00AA55, x5CC5A22A5885A22A);
    o2 ^= x68F93C169346C3E9;
    const V x2200221155FF55AA = Ternary<0x19>(a5, a1, xAA00AA55AA00AA55);
    const V x3C3CC0C0C3C30C0C = Ternary<0xA4>(x3C3C3C3CC3C3C3C3, a5, a2);
    const V x0000069F000002DF = Ternary<0x21>(a4, a2, x099009900DD00DD0);
    const V x0055044000550000 = Ternary<0x21>(a3, a6, x0000069F000002DF);
    const V xE196196E69C3A659 = Ternary<0xC9>(x2200221155FF55AA, x3C3CC0C0C3C30C0C, x0055044000550000);
    o1 ^= xE196196E69C3A659;
    // 0x5C uses a1 to choose: the upper half is the inverse of the o1 word (E196196E becomes
    // 1E69E691), the lower half is a6 itself, hence the AAAAAAAA.
    const V x1E69E691AAAAAAAA = Ternary<0x5C>(a1, a6, xE196196E69C3A659);
    const V x4CA142B0F820028A = Ternary<0x68>(a4, x5CC5A22A5885A22A, x1E69E691AAAAAAAA);
    const V x5C4DC4D5D45C5DC4 = Ternary<0x4D>(a6, a5, xE196196E69C3A659);
    const V x34B4073C471A61D2 = Ternary<0x69>(x5C4DC4D5D45C5DC4, a2, x68F93C169346C3E9);
    const V xCD235AD2B865168F = Ternary<0xC5>(x1E69E691AAAAAAAA, x4CA142B0F820028A, x34B4073C471A61D2);
    o4 ^= xCD235AD2B865168F;
    const V x1200202122101320 = Ternary<0x09>(a5, xE196196E69C3A659, x4CA142B0F820028A);
    const V x1468823022909B82 = Ternary<0x69>(x34B4073C471A61D2, xCD235AD2B865168F, x1200202122101320);
    const V x7F666FFEE6BBB663 = Ternary<0xB7>(xAA00AA55AA00AA55, x99999999DDDDDDDD, x68F93C169346C3E9);
    const V x1FF9E601AFFAA22A = Ternary<0xE2>(a2, x099009900DD00DD0, x1E69E691AAAAAAAA);
    const V x6F028F64461E1643 = Ternary<0x92>(x5CC5A22A5885A22A, x4CA142B0F820028A, x7F666FFEE6BBB663);
    // 0xF2 is a | (~b & c). For input 0 the three words end in bits 0, 0 and 1, so o3 gets 1.
    o3 ^= Ternary<0xF2>(x1468823022909B82, x1FF9E601AFFAA22A, x6F028F64461E1643);
}

// The o4 word is made first and is reused for the three other outputs, so a change to any early
// gate shows up in several outputs at once.
template <class V>
[[gnu::always_inline]] inline void TernaryS3(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x00FF00FF33FF33FF = Ternary<0x37>(a5, a3, a1);
    const V x55AAAA5566AA9955 = Ternary<0x96>(a6, a2, x00FF00FF33FF33FF);
    const V x3939393939393939 = Ternary<0x63>(a6, a5, a4);
    const V xC9C9C9C930303030 = Ternary<0x68>(a4, a1, x3939393939393939);
    const V x3939000000000000 = Ternary<0x80>(a2, a1, x3939393939393939);
    const V x4B8D9C63A965569A = Ternary<0xE1>(xC9C9C9C930303030, x55AAAA5566AA9955, x3939000000000000);
    o4 ^= x4B8D9C63A965569A;
    const V x5550AAA05450A8A0 = Ternary<0x4A>(x00FF00FF33FF33FF, a4, x55AAAA5566AA9955);
    const V x0FF0000F0FF0000F = Ternary<0x29>(a4, a3, a2);
    const V x36C93936C936C6C9 = Ternary<0x69>(x3939393939393939, a1, x0FF0000F0FF0000F);
    // 0xAE is c | (~a & b): it sets every bit where a3 is 0 and a1 is 1 and keeps the rest.
    // 4B8D9C63 thus becomes 4BFF9CFF, while the lower half, where a1 is 0, stays as it was.
    const V x4BFF9CFFA965569A = Ternary<0xAE>(a3, a1, x4B8D9C63A965569A);
    const V x0B0F63000905A965 = Ternary<0x25>(x4BFF9CFFA965569A, a4, a2);
    const V x96692D696B9C90D3 = Ternary<0xC9>(x5550AAA05450A8A0, x36C93936C936C6C9, x0B0F63000905A965);
    o1 ^= x96692D696B9C90D3;
    const V x1111444411114444 = Ternary<0x06>(a6, a5, a2);
    const V x26D97976D9268689 = Ternary<0x78>(x36C93936C936C6C9, a4, x1111444411114444);
    const V x26D67979D9298686 = Ternary<0xA9>(a4, a3, x26D97976D9268689);
    const V x6646D29099036F21 = Ternary<0x83>(x0FF0000F0FF0000F, x96692D696B9C90D3, x26D97976D9268689);
    const V x254342B330223933 = Ternary<0x26>(a5, x4B8D9C63A965569A, x6646D29099036F21);
    const V xD96A863526F4794A = Ternary<0x2D>(x26D67979D9298686, a3, x254342B330223933);
    o2 ^= xD96A863526F4794A;
    const V x11FE44BF11EF44BF = Ternary<0xA7>(a3, x96692D696B9C90D3, x1111444411114444);
    const V x76B9960CA8CC3B8C = Ternary<0x56>(x6646D29099036F21, x254342B330223933, x11FE44BF11EF44BF);
    // 0x0D needs its first operand to be 0, so this word is zero throughout the half where a1 is
    // 1.
    const V x00000000D90FAFF5 = Ternary<0x0D>(a1, x0B0F63000905A965, xD96A863526F4794A);
    const V x13A71A73AB313792 = Ternary<0x4E>(a5, x4B8D9C63A965569A, xD96A863526F4794A);
    const V x7A31371A3F52A741 = Ternary<0x96>(a2, x96692D696B9C90D3, x13A71A73AB313792);
    // 0xB8 passes the third operand where the second is 1 and the first elsewhere. As the second
    // is zero for a1 = 1, o3 in that half is simply 76B9960C.
    o3 ^= Ternary<0xB8>(x76B9960CA8CC3B8C, x00000000D90FAFF5, x7A31371A3F52A741);
}

// The first thirteen gates never read a6, so neighbouring bits of their tables are equal and the
// hex digits are only 0, 3, C and F. Four words come out of them, and a6 enters in the last four
// gates, one for each output.
template <class V>
[[gnu::always_inline]] inline void TernaryS4(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V xF0F0F0F0C3C3C3C3 = Ternary<0xC9>(a5, a4, a1);
    const V x0F0FF0003C3CC300 = Ternary<0x4A>(xF0F0F0F0C3C3C3C3, a3, a2);
    const V xF3CFF3CFF3CFF3CF = Ternary<0xDB>(a5, a4, a3);
    const V xFCC003CF3C3CCF30 = Ternary<0x79>(x0F0FF0003C3CC300, a1, xF3CFF3CFF3CFF3CF);
    const V xC3C3C3C30F0F0F0F = Ternary<0x93>(a5, a4, a1);
    const V x3C3C00C3F0F0000F = Ternary<0x1A>(xC3C3C3C30F0F0F0F, a3, a2);
    const V xC3C3F30CFCC00C3F = Ternary<0x49>(a1, xF3CFF3CFF3CFF3CF, x3C3C00C3F0F0000F);
    const V x003C00003C3CCF30 = Ternary<0x2C>(a1, xFCC003CF3C3CCF30, x3C3C00C3F0F0000F);
    const V x0F333FC0003003C3 = Ternary<0x16>(a5, xC3C3F30CFCC00C3F, x003C00003C3CCF30);
    const V xF0333FC0FF3003C3 = Ternary<0x6A>(a3, a2, x0F333FC0003003C3);
    const V xFFC3F3CFF0FCC30F = Ternary<0xE4>(xF3CFF3CFF3CFF3CF, xFCC003CF3C3CCF30, xC3C3F30CFCC00C3F);
    const V xFFF30030F0FC30F0 = Ternary<0xD8>(a4, a2, xFFC3F3CFF0FCC30F);
    const V xF3003C3F33F0FC03 = Ternary<0x96>(xFFF30030F0FC30F0, xFCC003CF3C3CCF30, xF0333FC0FF3003C3);
    // o1 and o2 are built from the same two words, P (xC3C3F30CFCC00C3F) and Q
    // (xF3003C3F33F0FC03). With a6 = 0, o1 is P ^ Q and o2 is P; with a6 = 1, o1 is P and o2 is
    // the inverse of P ^ Q.
    o1 ^= Ternary<0xC6>(a6, xC3C3F30CFCC00C3F, xF3003C3F33F0FC03);
    o2 ^= Ternary<0xB4>(xC3C3F30CFCC00C3F, a6, xF3003C3F33F0FC03);
    // The same sharing serves o3 and o4, with xFCC003CF3C3CCF30 and xF0333FC0FF3003C3. At a6 = 0
    // they are the XOR of the two and the inverse of the first; at a6 = 1, the first and the XOR.
    // Input 0 reads bits 0 and 1 from the words, so both outputs are 1.
    o3 ^= Ternary<0xC6>(a6, xFCC003CF3C3CCF30, xF0333FC0FF3003C3);
    o4 ^= Ternary<0x63>(a6, xFCC003CF3C3CCF30, xF0333FC0FF3003C3);
}

template <class V>
[[gnu::always_inline]] inline void TernaryS5(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x05F005F005F005F0 = Ternary<0x46>(a6, a4, a3);
    const V xCDFCCDFC36C336C3 = Ternary<0xE9>(a5, a1, x05F005F005F005F0);
    const V x675698A99C696396 = Ternary<0x69>(a6, a2, xCDFCCDFC36C336C3);
    const V xAA55AA5555FF55FF = Ternary<0x97>(a6, a3, a1);
    const V x1122BB77220077FF = Ternary<0x27>(a5, a2, xAA55AA5555FF55FF);
    const V x695B9CA191666B96 = Ternary<0xA9>(x1122BB77220077FF, a4, x675698A99C696396);
    o2 ^= x695B9CA191666B96;
    const V xFF55000055FF0000 = Ternary<0x8C>(a6, a2, xAA55AA5555FF55FF);
    const V xC80CFB3FC80CFB3F = Ternary<0x53>(a5, a2, x05F005F005F005F0);
    const V xC703F43030F000C0 = Ternary<0x86>(xC80CFB3FC80CFB3F, a4, a1);
    const V x00A4005E91996B69 = Ternary<0x25>(a3, a1, x695B9CA191666B96);
    const V xCD5CCDF6B75B5DEB = Ternary<0x6E>(a6, xCDFCCDFC36C336C3, x00A4005E91996B69);
    // 0xC6 is b ^ (~a & c). In the top half-word, CD5C masked by the inverse of FF55 leaves 0008,
    // and C703 ^ 0008 is C70B.
    const V xC70B39C692F05D2B = Ternary<0xC6>(xFF55000055FF0000, xC703F43030F000C0, xCD5CCDF6B75B5DEB);
    o3 ^= xC70B39C692F05D2B;
    const V xC703C7033C0C3C0C = Ternary<0x29>(a4, x05F005F005F005F0, xCDFCCDFC36C336C3);
    const V x0000FFFFFFFFF0F0 = Ternary<0x76>(a4, a2, a1);
    const V x5AA5F5FAFAF0F5FF = Ternary<0xB6>(a4, xAA55AA5555FF55FF, x0000FFFFFFFFF0F0);
    const V x333333333333FFFF = Ternary<0x37>(a1, a5, a2);
    const V x1B39BB93B311D57D = Ternary<0x6A>(a6, x695B9CA191666B96, x333333333333FFFF);
    const V x429DCD6A79E1348E = Ternary<0xC6>(xC703C7033C0C3C0C, x5AA5F5FAFAF0F5FF, x1B39BB93B311D57D);
    o1 ^= x429DCD6A79E1348E;
    const V x695BEFDE9166DCED = Ternary<0xB9>(a5, a2, x695B9CA191666B96);
    const V x6BC6EFB4F987FC63 = Ternary<0xE6>(a3, x429DCD6A79E1348E, x695BEFDE9166DCED);
    const V x72A7BF5BD8ADEF5E = Ternary<0x6B>(x05F005F005F005F0, xCDFCCDFC36C336C3, x675698A99C696396);
    const V x080040A022491A80 = Ternary<0x24>(x00A4005E91996B69, x5AA5F5FAFAF0F5FF, x72A7BF5BD8ADEF5E);
    // 0xB4 is a ^ (b & ~c), so o4 is the o3 word with some bits flipped. An error in the o3 word
    // would therefore spoil both outputs.
    o4 ^= Ternary<0xB4>(xC70B39C692F05D2B, x6BC6EFB4F987FC63, x080040A022491A80);
}

template <class V>
[[gnu::always_inline]] inline void TernaryS6(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x3333333366666666 = Ternary<0x36>(a6, a5, a1);
    const V xCF30CF309F609F60 = Ternary<0x78>(a3, a4, x3333333366666666);
    const V x0000FFFF99996666 = Ternary<0x1E>(a2, a1, x3333333366666666);
    const V xA5A55A5A3C3CC3C3 = Ternary<0x69>(a6, a4, x0000FFFF99996666);
    const V x05055050BEBEEBEB = Ternary<0x2E>(a1, a6, xA5A55A5A3C3CC3C3);
    const V x363633334040EFEF = Ternary<0xD2>(x3333333366666666, x0000FFFF99996666, x05055050BEBEEBEB);
    const V x95A36A597C3CA34C = Ternary<0xC6>(xCF30CF309F609F60, xA5A55A5A3C3CC3C3, x363633334040EFEF);
    o4 ^= x95A36A597C3CA34C;
    const V x06F953ACED12B847 = Ternary<0x96>(a5, xCF30CF309F609F60, x05055050BEBEEBEB);
    const V x7676B3B3C0C0FFFF = Ternary<0xF4>(x363633334040EFEF, a4, xA5A55A5A3C3CC3C3);
    const V x0154540140151540 = Ternary<0x21>(a4, a6, x06F953ACED12B847);
    const V x2344452342575162 = Ternary<0x9A>(x3333333366666666, x95A36A597C3CA34C, x0154540140151540);
    // The same a ^ (b & ~c) form, traced on the top half-word: 7676 with the bits of 2344 cleared
    // is 5432, and 06F9 ^ 5432 is 52CB.
    const V x52CBE13C6D9216DA = Ternary<0xB4>(x06F953ACED12B847, x7676B3B3C0C0FFFF, x2344452342575162);
    o3 ^= x52CBE13C6D9216DA;
    const V x0D0DD0D094944949 = Ternary<0x4A>(a6, a5, xA5A55A5A3C3CC3C3);
    const V x3DC2D0D0F40B4949 = Ternary<0x9A>(a2, xCF30CF309F609F60, x0D0DD0D094944949);
    const V x00000A0A82820000 = Ternary<0x24>(a2, xA5A55A5A3C3CC3C3, x05055050BEBEEBEB);
    const V x30033A09A2912013 = Ternary<0xA9>(xCF30CF309F609F60, a5, x00000A0A82820000);
    const V xB44AB695C9A4695B = Ternary<0xE1>(x7676B3B3C0C0FFFF, x3DC2D0D0F40B4949, x30033A09A2912013);
    o1 ^= xB44AB695C9A4695B;
    const V x2A1891A2838318B3 = Ternary<0x51>(a6, a5, x95A36A597C3CA34C);
    const V x78D38F61EE11F196 = Ternary<0x69>(a2, x52CBE13C6D9216DA, x2A1891A2838318B3);
    const V x5FDEB5ED51EFD51D = Ternary<0x6B>(xA5A55A5A3C3CC3C3, x05055050BEBEEBEB, x52CBE13C6D9216DA);
    const V x52D39AC25CE2FA32 = Ternary<0x96>(x0000FFFF99996666, x0D0DD0D094944949, x5FDEB5ED51EFD51D);
    // 0x3A lets the o1 word steer o2: where it is 1 the inverse of the second operand passes,
    // where it is 0 the third does.
    o2 ^= Ternary<0x3A>(xB44AB695C9A4695B, x78D38F61EE11F196, x52D39AC25CE2FA32);
}

template <class V>
[[gnu::always_inline]] inline void TernaryS7(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x3030CFCF3030CFCF = Ternary<0x59>(a5, a4, a2);
    // Only a4, a5 and a6 are read, so the table repeats every eight bits. The gate is 1 for a4a5a6
    // = 000, 011 and 110, that is bits 0, 3 and 6 of each byte, or 0x49.
    const V x4949494949494949 = Ternary<0x49>(a6, a5, a4);
    const V x49B649B6B649B649 = Ternary<0x96>(a3, a1, x4949494949494949);
    const V x49B649B6FFFF0000 = Ternary<0xB8>(a2, a1, x49B649B6B649B649);
    const V x5D085D08FF0055AA = Ternary<0xB4>(a3, a6, x49B649B6FFFF0000);
    const V x348E9679497969A6 = Ternary<0x36>(x3030CFCF3030CFCF, x49B649B6B649B649, x5D085D08FF0055AA);
    o4 ^= x348E9679497969A6;
    const V x6D3892C700FFAA55 = Ternary<0x65>(a1, x3030CFCF3030CFCF, x5D085D08FF0055AA);
    const V x0000CCCCFFFFCCCC = Ternary<0x74>(a5, a2, a1);
    const V x2424D3D32424D3D3 = Ternary<0x49>(a6, x3030CFCF3030CFCF, x4949494949494949);
    const V x0CA218E3A21CA21C = Ternary<0xC2>(a6, x49B649B6B649B649, x6D3892C700FFAA55);
    const V x79D38E24D369248A = Ternary<0x49>(x0CA218E3A21CA21C, a6, x2424D3D32424D3D3);
    // This selection inverts whichever word it passes: the third operand where the first is 1, the
    // second where it is 0. The result goes straight into o1 without a name, as no later gate
    // reads it.
    o1 ^= Ternary<0x53>(x0000CCCCFFFFCCCC, x6D3892C700FFAA55, x79D38E24D369248A);
    const V x4AB5B54AB54A4AB5 = Ternary<0x69>(x3030CFCF3030CFCF, a5, x49B649B6B649B649);
    const V x2424D3D32F2FDFDF = Ternary<0xF1>(x2424D3D32424D3D3, a4, a1);
    const V x06F906F9B0B04F4F = Ternary<0x4B>(x49B649B6FFFF0000, a4, x4949494949494949);
    const V x1203213033CC9966 = Ternary<0x25>(a5, a1, x6D3892C700FFAA55);
    const V x16F807E9A1F45E0B = Ternary<0x9A>(x1203213033CC9966, a6, x06F906F9B0B04F4F);
    o3 ^= Ternary<0x74>(x4AB5B54AB54A4AB5, x2424D3D32F2FDFDF, x16F807E9A1F45E0B);
    const V x7D92D76D66A91C2C = Ternary<0x96>(x348E9679497969A6, x6D3892C700FFAA55, x2424D3D32F2FDFDF);
    const V x06F9F9F6B0B0F0F0 = Ternary<0xAD>(a2, a4, x06F906F9B0B04F4F);
    const V x04F1F1F4B0B0F0F0 = Ternary<0x8A>(a6, a4, x06F9F9F6B0B0F0F0);
    // 0x0E is ~a & (b | c), so a1 clears the upper half; below it, FF00 | 4949 gives FF49 and 55AA
    // | 4949 gives 5DEB.
    const V x00000000FF495DEB = Ternary<0x0E>(a1, x4949494949494949, x5D085D08FF0055AA);
    o2 ^= Ternary<0x4B>(x7D92D76D66A91C2C, x04F1F1F4B0B0F0F0, x00000000FF495DEB);
}

template <class V>
[[gnu::always_inline]] inline void TernaryS8(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x03FC03FC03FC03FC = Ternary<0x56>(a5, a4, a3);
    const V x0330FF330330FF33 = Ternary<0x1B>(a5, a2, x03FC03FC03FC03FC);
    const V x596AA569596AA569 = Ternary<0x96>(a6, a4, x0330FF330330FF33);
    const V x5014041550140415 = Ternary<0x06>(a6, x03FC03FC03FC03FC, x596AA569596AA569);
    const V x501403E8501403E8 = Ternary<0xA4>(a2, x03FC03FC03FC03FC, x5014041550140415);
    const V x602433D8602433D8 = Ternary<0xA6>(a5, a4, x501403E8501403E8);
    // 0x78 is a ^ (b & c): the third word is XORed in only where a1 is 1. The lower half of
    // 596AA569596AA569 is thus kept, and the upper becomes 596AA569 ^ 602433D8 = 394E96B1.
    const V x394E96B1596AA569 = Ternary<0x78>(x596AA569596AA569, a1, x602433D8602433D8);
    o2 ^= x394E96B1596AA569;
    const V x662139DE66253AD6 = Ternary<0xC5>(a4, x602433D8602433D8, x394E96B1596AA569);
    const V x65DD3A229A26C6D5 = Ternary<0x69>(x03FC03FC03FC03FC, a1, x662139DE66253AD6);
    const V x0000FBEAAFEBFFFF = Ternary<0x17>(a1, a2, x5014041550140415);
    const V x551239CF76353AD6 = Ternary<0xC9>(a5, x662139DE66253AD6, x0000FBEAAFEBFFFF);
    const V x5A1D39CF793A3AD6 = Ternary<0xD2>(x551239CF76353AD6, a4, a2);
    o4 ^= Ternary<0x36>(a6, x65DD3A229A26C6D5, x5A1D39CF793A3AD6);
    const V x597AA569395E96B1 = Ternary<0x76>(x501403E8501403E8, x602433D8602433D8, x394E96B1596AA569);
    // 0xA6 is c ^ (~a & b), which inverts the bytes where a2 is 0 and a3 is 1: 3A becomes C5 in
    // the upper half and C6 becomes 39 in the lower.
    const V x65DDC5229A2639D5 = Ternary<0xA6>(a2, a3, x65DD3A229A26C6D5);
    const V x0014FB15AF14FB00 = Ternary<0x42>(x0000FBEAAFEBFFFF, a3, x5014041550140415);
    const V x5A1DC2DBDF3EC1D6 = Ternary<0x6E>(x662139DE66253AD6, x5A1D39CF793A3AD6, x0014FB15AF14FB00);
    const V xC17ABD2438C716B9 = Ternary<0xC5>(x65DDC5229A2639D5, x597AA569395E96B1, x5A1DC2DBDF3EC1D6);
    o1 ^= xC17ABD2438C716B9;
    const V x3CB5B0E8C4081074 = Ternary<0x91>(a4, x0330FF330330FF33, xC17ABD2438C716B9);
    const V x59978A355ED1D65E = Ternary<0x69>(a3, x65DD3A229A26C6D5, x3CB5B0E8C4081074);
    const V x0014FB15EF14FB04 = Ternary<0xBA>(x5014041550140415, x597AA569395E96B1, x0014FB15AF14FB00);
    const V x7E89C2DA962EC1D2 = Ternary<0x5B>(x5A1D39CF793A3AD6, xC17ABD2438C716B9, x0014FB15EF14FB04);
    o3 ^= Ternary<0x47>(x597AA569395E96B1, x59978A355ED1D65E, x7E89C2DA962EC1D2);
}

// The S-box circuits of this file, as the bitsliced kernel takes them
// (cipher/des/DesSlice.h).
struct DesTernaryBoxes {
    // Box counts from 0, so S1 is Box 0 and S8 is Box 7. The type holds no state; a kernel can
    // take it as a template argument and call Apply without an object.
    template <int Box, class V>
    [[gnu::always_inline]] static void Apply(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
        // The tests are settled at compile time, so an instantiation contains at most one circuit
        // and no branch on Box. A Box outside 0 to 7 matches none of them and leaves o1..o4
        // unchanged, without a compile error.
        if constexpr (Box == 0) TernaryS1(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 1) TernaryS2(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 2) TernaryS3(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 3) TernaryS4(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 4) TernaryS5(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 5) TernaryS6(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 6) TernaryS7(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 7) TernaryS8(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    }
};

}  // namespace
}  // namespace morvane
