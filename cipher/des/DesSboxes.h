// The eight DES S-boxes as Boolean circuits, for bitsliced DES: every bit
// of a word (or of a vector lane) belongs to another block, so one gate
// works on all of them at once.
//
// The circuits are Roman Rusakov's (2011), built from AND, OR, XOR, NOT and
// AND-NOT; 44.125 gates a box on average against the hundreds a table
// lookup per bit would cost. A box takes its six input bits a1..a6 (a1 and
// a6 choose the row, a2..a5 the column) and XORs its four output bits, most
// significant first, into o1..o4, which saves the separate XOR of the
// round's output into the left half. A temporary is named after its truth
// table over five of the six inputs, which lets a reader check each gate.
//
// V is any type with the bitwise operators: std::uint64_t, or a GCC vector
// of 64-bit lanes.
#pragma once

namespace morvane {
namespace {

// Keeps the bits of a that are clear in b: 1100 with 1010 gives 0100. The second operand is the
// inverted one, whereas Intel's andnot intrinsics invert their first, so a swap here or at a call
// changes the result without any compile error.
template <class V>
[[gnu::always_inline]] inline V AndNot(V a, V b) {
    return a & ~b;
}

// S-box 1, with a2 held out of the names. To check a gate, read a1 as 55555555, a3 as 33333333, a4
// as 0F0F0F0F, a5 as 00FF00FF and a6 as 0000FFFF; the leftmost bit of a name is then the case
// where all five are 0. a2 enters only in the four statements that write outputs. The inputs are
// copies, so a caller may pass a word that is also an output; the old contents of o1..o4 must be
// valid, since the result is XORed into them.
template <class V>
[[gnu::always_inline]] inline void S1(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    // The first gate checked by its name: 55555555 with the bits of 00FF00FF removed leaves
    // 55005500.
    const V x55005500 = AndNot(a1, a5);
    const V x5A0F5A0F = a4 ^ x55005500;
    const V x3333FFFF = a3 | a6;
    const V x66666666 = a1 ^ a3;
    const V x22226666 = x3333FFFF & x66666666;
    const V x2D2D6969 = a4 ^ x22226666;
    const V x25202160 = AndNot(x2D2D6969, x5A0F5A0F);

    const V x00FFFF00 = a5 ^ a6;
    const V x33CCCC33 = a3 ^ x00FFFF00;
    const V x4803120C = AndNot(x5A0F5A0F, x33CCCC33);
    const V x2222FFFF = a6 | x22226666;
    const V x6A21EDF3 = x4803120C ^ x2222FFFF;
    const V x4A01CC93 = AndNot(x6A21EDF3, x25202160);

    const V x5555FFFF = a1 | a6;
    const V x7F75FFFF = x6A21EDF3 | x5555FFFF;
    const V x00D20096 = AndNot(a5, x2D2D6969);
    const V x7FA7FF69 = x7F75FFFF ^ x00D20096;

    const V x0A0A0000 = AndNot(a4, x5555FFFF);
    const V x0AD80096 = x00D20096 ^ x0A0A0000;
    const V x00999900 = AndNot(x00FFFF00, x66666666);
    const V x0AD99996 = x0AD80096 | x00999900;

    const V x22332233 = AndNot(a3, x55005500);
    const V x257AA5F0 = x5A0F5A0F ^ x7F75FFFF;
    const V x054885C0 = AndNot(x257AA5F0, x22332233);
    // AND, OR, XOR and AND-NOT all give 0 when their inputs are 0, but box 1 turns the all-zero
    // input into 14 (1110), so the circuit can't do without an inversion. This one reaches o3
    // first, then o1 and o2 through the gates built on xD89697CC; o4 stays 0 for that input.
    const V xFAB77A3F = ~x054885C0;
    const V x2221EDF3 = x3333FFFF & x6A21EDF3;
    const V xD89697CC = xFAB77A3F ^ x2221EDF3;
    // Each output joins two functions of the other five inputs by way of a2. Here a clear a2 gives
    // x7FA7FF69 ^ xD89697CC and a set a2 gives xD89697CC alone.
    o3 ^= AndNot(x7FA7FF69, a2) ^ xD89697CC;

    const V x05B77AC0 = x00FFFF00 ^ x054885C0;
    const V x05F77AD6 = x00D20096 | x05B77AC0;
    const V x36C48529 = x3333FFFF ^ x05F77AD6;
    const V x6391D07C = a1 ^ x36C48529;
    const V xBB0747B0 = xD89697CC ^ x6391D07C;
    // With OR in place of AND-NOT, a set a2 yields the complement of the right-hand term. As truth
    // tables, o1 gets 9E2766D0 where a2 is clear and 44F8B84F where it is set.
    o1 ^= (x25202160 | a2) ^ xBB0747B0;

    const V x50064209 = AndNot(x5A0F5A0F, x0AD99996);
    const V x55B138C9 = x05B77AC0 ^ x50064209;
    const V x361685BF = x00D20096 ^ x36C48529;
    const V x89014200 = AndNot(xBB0747B0, x361685BF);
    const V xDCB07AC9 = x55B138C9 ^ x89014200;
    // For the all-zero input the four outputs are 1, 1, 1, 0, or 14. Setting a2 alone moves to
    // column 8 of the same row and gives 0, 0, 1, 1, or 3.
    o2 ^= AndNot(a2, x4A01CC93) ^ xDCB07AC9;

    const V x33555533 = x33CCCC33 ^ x00999900;
    const V xDC54BDFF = x5555FFFF ^ x89014200;
    const V xCC00A8CC = AndNot(xDC54BDFF, x33555533);
    const V x10B0D205 = xDCB07AC9 ^ xCC00A8CC;
    o4 ^= (x10B0D205 | a2) ^ x0AD99996;
}

// S-box 2, with a4 held out: a1 reads 55555555, a2 33333333, a3 0F0F0F0F, a5 00FF00FF and a6
// 0000FFFF. The assignment of patterns to inputs differs from box to box, so a name shared with
// another box, such as x33CC33CC, need not be the same gate.
template <class V>
[[gnu::always_inline]] inline void S2(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x33CC33CC = a2 ^ a5;

    const V x55550000 = AndNot(a1, a6);
    const V x00AA00FF = AndNot(a5, x55550000);
    const V x33BB33FF = a2 | x00AA00FF;

    const V x33CC0000 = AndNot(x33CC33CC, a6);
    const V x11441144 = a1 & x33CC33CC;
    const V x11BB11BB = a5 ^ x11441144;
    const V x003311BB = AndNot(x11BB11BB, x33CC0000);

    const V x00000F0F = a3 & a6;
    const V x336600FF = x00AA00FF ^ x33CC0000;
    const V x332200FF = x33BB33FF & x336600FF;
    const V x332200F0 = AndNot(x332200FF, x00000F0F);

    const V x0302000F = a3 & x332200FF;
    // The all-zero input gives 15 here, so this one inversion has to reach all four outputs: o2
    // through x9A646A95, o1 through x94E34B39, o3 through x962CAC53 and o4 through xB19ACD3C.
    const V xAAAAAAAA = ~a1;
    const V xA9A8AAA5 = x0302000F ^ xAAAAAAAA;
    const V x33CCCC33 = a6 ^ x33CC33CC;
    const V x33CCC030 = AndNot(x33CCCC33, x00000F0F);
    const V x9A646A95 = xA9A8AAA5 ^ x33CCC030;
    o2 ^= AndNot(a4, x332200F0) ^ x9A646A95;

    const V x00333303 = AndNot(a2, x33CCC030);
    const V x118822B8 = x11BB11BB ^ x00333303;
    const V xA8208805 = AndNot(xA9A8AAA5, x118822B8);
    const V x3CC3C33C = a3 ^ x33CCCC33;
    const V x94E34B39 = xA8208805 ^ x3CC3C33C;
    o1 ^= AndNot(x33BB33FF, a4) ^ x94E34B39;

    const V x0331330C = x0302000F ^ x00333303;
    const V x3FF3F33C = x3CC3C33C | x0331330C;
    const V xA9DF596A = x33BB33FF ^ x9A646A95;
    const V xA9DF5F6F = x00000F0F | xA9DF596A;
    const V x962CAC53 = x3FF3F33C ^ xA9DF5F6F;

    // Reuses the halves of o2 and o1 computed above, which is why the outputs are not made in
    // numerical order: 9A646A95 without the bits of 94E34B39 is 0A042084.
    const V x0A042084 = AndNot(x9A646A95, x94E34B39);
    const V x12752248 = x11441144 ^ x0331330C;
    const V x1A7522CC = x0A042084 | x12752248;
    const V x00301083 = AndNot(x003311BB, x3CC3C33C);
    const V x1A45324F = x1A7522CC ^ x00301083;
    o3 ^= (x1A45324F | a4) ^ x962CAC53;

    const V x0A451047 = AndNot(x1A45324F, x118822B8);
    const V xBBDFDD7B = x33CCCC33 | xA9DF596A;
    const V xB19ACD3C = x0A451047 ^ xBBDFDD7B;
    o4 ^= (x003311BB | a4) ^ xB19ACD3C;
}

// S-box 3, with a5 held out: a1 reads 55555555, a2 33333333, a3 0F0F0F0F, a4 00FF00FF and a6
// 0000FFFF. o4 and o2 come first and use no inversion; o1 and o3 share the one further down. The
// all-zero input gives 10, and a5 alone gives 0.
template <class V>
[[gnu::always_inline]] inline void S3(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x44444444 = AndNot(a1, a2);
    const V x0F0FF0F0 = a3 ^ a6;
    const V x4F4FF4F4 = x44444444 | x0F0FF0F0;
    const V x00FFFF00 = a4 ^ a6;
    const V x00AAAA00 = AndNot(x00FFFF00, a1);
    const V x4FE55EF4 = x4F4FF4F4 ^ x00AAAA00;

    const V x3C3CC3C3 = a2 ^ x0F0FF0F0;
    const V x3C3C0000 = AndNot(x3C3CC3C3, a6);
    const V x7373F4F4 = x4F4FF4F4 ^ x3C3C0000;
    const V x0C840A00 = AndNot(x4FE55EF4, x7373F4F4);

    const V x00005EF4 = a6 & x4FE55EF4;
    const V x00FF5EFF = a4 | x00005EF4;
    const V x00555455 = a1 & x00FF5EFF;
    const V x3C699796 = x3C3CC3C3 ^ x00555455;
    o4 ^= AndNot(x4FE55EF4, a5) ^ x3C699796;

    const V x000FF000 = x0F0FF0F0 & x00FFFF00;
    const V x55AA55AA = a1 ^ a4;
    const V x26D9A15E = x7373F4F4 ^ x55AA55AA;
    const V x2FDFAF5F = a3 | x26D9A15E;
    const V x2FD00F5F = AndNot(x2FDFAF5F, x000FF000);

    const V x55AAFFAA = x00AAAA00 | x55AA55AA;
    const V x28410014 = AndNot(x3C699796, x55AAFFAA);
    const V x000000FF = a4 & a6;
    const V x000000CC = AndNot(x000000FF, a2);
    const V x284100D8 = x28410014 ^ x000000CC;

    const V x204000D0 = AndNot(x284100D8, a3);
    const V x3C3CC3FF = x3C3CC3C3 | x000000FF;
    const V x1C3CC32F = AndNot(x3C3CC3FF, x204000D0);
    const V x4969967A = a1 ^ x1C3CC32F;
    o2 ^= (x2FD00F5F & a5) ^ x4969967A;

    const V x4CC44CC4 = AndNot(x4FE55EF4, a2);
    const V x40C040C0 = AndNot(x4CC44CC4, a3);
    // Only o1 and o3 are 1 for the all-zero input (10 is 1010), and both take their inversion from
    // here through x9669C396.
    const V xC3C33C3C = ~x3C3CC3C3;
    const V x9669C396 = x55AAFFAA ^ xC3C33C3C;
    const V xD6A98356 = x40C040C0 ^ x9669C396;
    o1 ^= AndNot(a5, x0C840A00) ^ xD6A98356;

    // The same operands as xD6A98356 but joined by OR, not XOR. The results differ where both
    // operands are set, at 00404080, so neither can stand in for the other.
    const V xD6E9C3D6 = x40C040C0 | x9669C396;
    const V x4CEEEEC4 = x00AAAA00 | x4CC44CC4;
    const V x9A072D12 = xD6E9C3D6 ^ x4CEEEEC4;
    const V x001A000B = AndNot(a4, x4FE55EF4);
    const V x9A1F2D1B = x9A072D12 | x001A000B;
    o3 ^= AndNot(a5, x284100D8) ^ x9A1F2D1B;
}

// S-box 4, with a6 held out: a1 reads 55555555, a2 33333333, a3 0F0F0F0F, a4 00FF00FF and a5
// 0000FFFF. The box has a symmetry the circuit exploits: one pair of terms serves both o1 and o2,
// and another pair both o3 and o4.
template <class V>
[[gnu::always_inline]] inline void S4(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x5A5A5A5A = a1 ^ a3;
    const V x0F0FF0F0 = a3 ^ a5;
    const V x33FF33FF = a2 | a4;
    const V x33FFCC00 = a5 ^ x33FF33FF;
    const V x0C0030F0 = AndNot(x0F0FF0F0, x33FFCC00);
    const V x0C0CC0C0 = AndNot(x0F0FF0F0, a2);
    const V x0CF3C03F = a4 ^ x0C0CC0C0;
    const V x5EFBDA7F = x5A5A5A5A | x0CF3C03F;
    const V x52FBCA0F = AndNot(x5EFBDA7F, x0C0030F0);
    const V x61C8F93C = a2 ^ x52FBCA0F;

    const V x00C0C03C = x0CF3C03F & x61C8F93C;
    const V x0F0F30C0 = AndNot(x0F0FF0F0, x00C0C03C);
    const V x3B92A366 = x5A5A5A5A ^ x61C8F93C;
    const V x30908326 = AndNot(x3B92A366, x0F0F30C0);
    const V x3C90B3D6 = x0C0030F0 ^ x30908326;

    const V x33CC33CC = a2 ^ a4;
    const V x0C0CFFFF = a5 | x0C0CC0C0;
    const V x379E5C99 = x3B92A366 ^ x0C0CFFFF;
    const V x04124C11 = AndNot(x379E5C99, x33CC33CC);
    const V x56E9861E = x52FBCA0F ^ x04124C11;
    o1 ^= AndNot(a6, x3C90B3D6) ^ x56E9861E;

    const V xA91679E1 = ~x56E9861E;
    // Setting a6 makes o1 what o2 was with a6 clear, and o2 the complement of what o1 was. For all
    // other inputs 0, the pair goes from 0, 1 to 1, 1.
    o2 ^= AndNot(x3C90B3D6, a6) ^ xA91679E1;

    const V x9586CA37 = x3C90B3D6 ^ xA91679E1;
    const V x8402C833 = AndNot(x9586CA37, x33CC33CC);
    const V x84C2C83F = x00C0C03C | x8402C833;
    const V xB35C94A6 = x379E5C99 ^ x84C2C83F;
    // o3 and o4 use the same two terms and differ only in OR against AND. Setting a6 makes o4 the
    // former o3 and o3 the complement of the former o4, so the all-zero input's 7 (0111) becomes
    // 13 (1101).
    o3 ^= (x61C8F93C | a6) ^ xB35C94A6;
    o4 ^= (a6 & x61C8F93C) ^ xB35C94A6;
}

// S-box 5, with a2 held out: a1 reads 55555555, a3 33333333, a4 0F0F0F0F, a5 00FF00FF and a6
// 0000FFFF. Several terms of o3 feed the outputs after it, so the statements can't be regrouped by
// output without carrying those terms along.
template <class V>
[[gnu::always_inline]] inline void S5(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x77777777 = a1 | a3;
    const V x77770000 = AndNot(x77777777, a6);
    const V x22225555 = a1 ^ x77770000;
    const V x11116666 = a3 ^ x22225555;
    const V x1F1F6F6F = a4 | x11116666;

    const V x70700000 = AndNot(x77770000, a4);
    const V x43433333 = a3 ^ x70700000;
    const V x00430033 = a5 & x43433333;
    const V x55557777 = a1 | x11116666;
    const V x55167744 = x00430033 ^ x55557777;
    const V x5A19784B = a4 ^ x55167744;

    const V x5A1987B4 = a6 ^ x5A19784B;
    const V x7A3BD7F5 = x22225555 | x5A1987B4;
    const V x003B00F5 = a5 & x7A3BD7F5;
    const V x221955A0 = x22225555 ^ x003B00F5;
    const V x05050707 = a4 & x55557777;
    const V x271C52A7 = x221955A0 ^ x05050707;

    const V x2A2A82A0 = AndNot(x7A3BD7F5, a1);
    const V x6969B193 = x43433333 ^ x2A2A82A0;
    const V x1FE06F90 = a5 ^ x1F1F6F6F;
    const V x16804E00 = AndNot(x1FE06F90, x6969B193);
    // The all-zero input gives 2 (0010), so o3 alone needs an inversion. It sits in the term that
    // a2 gates: a2 alone switches it off and o3 falls to 0, as the entry for that input, 8 (1000),
    // requires.
    const V xE97FB1FF = ~x16804E00;
    o3 ^= AndNot(xE97FB1FF, a2) ^ x5A19784B;

    const V x43403302 = AndNot(x43433333, x003B00F5);
    const V x35CAED30 = x2A2A82A0 ^ x1FE06F90;
    const V x37DEFFB7 = x271C52A7 | x35CAED30;
    const V x349ECCB5 = AndNot(x37DEFFB7, x43403302);
    const V x0B01234A = AndNot(x1F1F6F6F, x349ECCB5);

    const V x101884B4 = x5A1987B4 & x349ECCB5;
    const V x0FF8EB24 = x1FE06F90 ^ x101884B4;
    const V x41413333 = x43433333 & x55557777;
    const V x4FF9FB37 = x0FF8EB24 | x41413333;
    const V x4FC2FBC2 = x003B00F5 ^ x4FF9FB37;
    o4 ^= (x4FC2FBC2 & a2) ^ x271C52A7;

    const V x22222222 = a1 ^ x77777777;
    const V x16BCEE97 = x349ECCB5 ^ x22222222;
    const V x0F080B04 = a4 & x0FF8EB24;
    const V x19B4E593 = x16BCEE97 ^ x0F080B04;
    o1 ^= (x0B01234A | a2) ^ x19B4E593;

    const V x5C5C5C5C = x1F1F6F6F ^ x43433333;
    const V x4448184C = AndNot(x5C5C5C5C, x19B4E593);
    const V x2DDABE71 = x22225555 ^ x0FF8EB24;
    const V x6992A63D = x4448184C ^ x2DDABE71;
    // The AND form leaves the right-hand term unchanged where a2 is clear: o2 gets 6992A63D there
    // and 768DC952 where a2 is set.
    o2 ^= (x1F1F6F6F & a2) ^ x6992A63D;
}

// S-box 6, with a4 held out: a1 reads 55555555, a2 33333333, a3 0F0F0F0F, a5 00FF00FF and a6
// 0000FFFF. The all-zero input gives 12, and a4 alone gives 10.
template <class V>
[[gnu::always_inline]] inline void S6(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x33CC33CC = a2 ^ a5;

    const V x3333FFFF = a2 | a6;
    const V x11115555 = a1 & x3333FFFF;
    const V x22DD6699 = x33CC33CC ^ x11115555;
    const V x22DD9966 = a6 ^ x22DD6699;
    const V x00220099 = AndNot(a5, x22DD9966);

    const V x00551144 = a1 & x22DD9966;
    const V x33662277 = a2 ^ x00551144;
    const V x5A5A5A5A = a1 ^ a3;
    const V x7B7E7A7F = x33662277 | x5A5A5A5A;
    const V x59A31CE6 = x22DD6699 ^ x7B7E7A7F;

    const V x09030C06 = a3 & x59A31CE6;
    const V x09030000 = AndNot(x09030C06, a6);
    const V x336622FF = x00220099 | x33662277;
    const V x3A6522FF = x09030000 ^ x336622FF;
    o4 ^= (x3A6522FF & a4) ^ x59A31CE6;

    const V x484D494C = a2 ^ x7B7E7A7F;
    const V x0000B6B3 = AndNot(a6, x484D494C);
    const V x0F0FB9BC = a3 ^ x0000B6B3;
    const V x00FC00F9 = AndNot(a5, x09030C06);
    const V x0FFFB9FD = x0F0FB9BC | x00FC00F9;

    const V x7B7B7B7B = a2 | x5A5A5A5A;
    const V x411E5984 = x3A6522FF ^ x7B7B7B7B;
    const V x1FFFFDFD = x11115555 | x0FFFB9FD;
    const V x5EE1A479 = x411E5984 ^ x1FFFFDFD;

    const V x5DF75DF7 = a1 | x59A31CE6;
    const V x116600F7 = x336622FF & x5DF75DF7;
    const V x1E69B94B = x0F0FB9BC ^ x116600F7;
    const V x1668B94B = AndNot(x1E69B94B, x09030000);
    o3 ^= (x00220099 | a4) ^ x1668B94B;

    const V x3CB4DFD2 = x22DD6699 ^ x1E69B94B;
    const V x004B002D = AndNot(a5, x3CB4DFD2);
    // o1 and o2 are the outputs that are 1 for the all-zero input (12 is 1100). Both get their
    // inversion through the next gate, xCCC9CDC8; o3 and o4 are already complete in their
    // right-hand terms without it.
    const V x84848484 = ~x7B7B7B7B;
    const V xCCC9CDC8 = x484D494C ^ x84848484;
    const V xCC82CDE5 = x004B002D ^ xCCC9CDC8;
    o2 ^= AndNot(xCC82CDE5, a4) ^ x5EE1A479;

    const V x0055EEBB = a6 ^ x00551144;
    const V x5A5AECE9 = a1 ^ x0F0FB9BC;
    const V x0050ECA9 = x0055EEBB & x5A5AECE9;
    const V xC5CAC1CE = x09030C06 ^ xCCC9CDC8;
    const V xC59A2D67 = x0050ECA9 ^ xC5CAC1CE;
    o1 ^= AndNot(x0FFFB9FD, a4) ^ xC59A2D67;
}

// S-box 7, with a1 held out: a2 reads 55555555, a3 33333333, a4 0F0F0F0F, a5 00FF00FF and a6
// 0000FFFF. Since a1 is a row bit, the two halves of each output are different rows here: the
// all-zero input gives 4 and a1 alone gives 1, from row 2.
template <class V>
[[gnu::always_inline]] inline void S7(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x0FF00FF0 = a4 ^ a5;
    const V x3CC33CC3 = a3 ^ x0FF00FF0;
    const V x00003CC3 = a6 & x3CC33CC3;
    const V x0F000F00 = a4 & x0FF00FF0;
    const V x5A555A55 = a2 ^ x0F000F00;
    const V x00001841 = x00003CC3 & x5A555A55;

    const V x00000F00 = a6 & x0F000F00;
    const V x33333C33 = a3 ^ x00000F00;
    const V x7B777E77 = x5A555A55 | x33333C33;
    const V x0FF0F00F = a6 ^ x0FF00FF0;
    const V x74878E78 = x7B777E77 ^ x0FF0F00F;
    o4 ^= AndNot(a1, x00001841) ^ x74878E78;

    const V x003C003C = AndNot(a5, x3CC33CC3);
    const V x5A7D5A7D = x5A555A55 | x003C003C;
    const V x333300F0 = x00003CC3 ^ x33333C33;
    const V x694E5A8D = x5A7D5A7D ^ x333300F0;

    const V x0FF0CCCC = x00003CC3 ^ x0FF0F00F;
    const V x000F0303 = AndNot(a4, x0FF0CCCC);
    const V x5A505854 = AndNot(x5A555A55, x000F0303);
    const V x33CC000F = a5 ^ x333300F0;
    const V x699C585B = x5A505854 ^ x33CC000F;

    const V x0FF0C0CC = AndNot(x0FF0CCCC, x00000F00);
    const V x0FFFC3CF = x000F0303 | x0FF0C0CC;
    const V x2E222B22 = a2 ^ x7B777E77;
    const V x28000802 = x699C585B & x2E222B22;
    const V x27FFCBCD = x0FFFC3CF ^ x28000802;
    o3 ^= (x27FFCBCD & a1) ^ x699C585B;

    const V x48444844 = AndNot(x5A555A55, a3);
    const V x4FF4C8CC = x0FF0C0CC | x48444844;
    const V x6F9C5F5B = x0F000F00 | x699C585B;
    const V x4F944848 = x4FF4C8CC & x6F9C5F5B;
    const V x686B8385 = x27FFCBCD ^ x4F944848;

    const V x6FFFDBCF = x694E5A8D | x0FFFC3CF;
    const V x6FC3DBF3 = x003C003C ^ x6FFFDBCF;
    const V x0000DBF3 = a6 & x6FC3DBF3;
    const V x4F9493BB = x4F944848 ^ x0000DBF3;
    o1 ^= AndNot(x4F9493BB, a1) ^ x694E5A8D;

    // Inverts the function o1 takes where a1 is set. Only o2 needs it, as the all-zero input gives
    // 4 (0100).
    const V x96B1A572 = ~x694E5A8D;
    const V xB14E6EBF = x27FFCBCD ^ x96B1A572;
    const V x00008AA2 = AndNot(x0000DBF3, a2);
    const V xB14EE41D = xB14E6EBF ^ x00008AA2;
    o2 ^= AndNot(a1, x686B8385) ^ xB14EE41D;
}

// S-box 8, with a6 held out: a1 reads 55555555, a2 33333333, a3 0F0F0F0F, a4 00FF00FF and a5
// 0000FFFF. The all-zero input gives 13, and a6 alone, which selects row 1, gives 1.
template <class V>
[[gnu::always_inline]] inline void S8(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
    const V x0C0C0C0C = AndNot(a3, a2);
    const V x0000F0F0 = AndNot(a5, a3);
    const V x00FFF00F = a4 ^ x0000F0F0;
    const V x00555005 = a1 & x00FFF00F;
    const V x00515001 = AndNot(x00555005, x0C0C0C0C);

    const V x33000330 = AndNot(a2, x00FFF00F);
    const V x77555775 = a1 | x33000330;
    const V x30303030 = AndNot(a2, a3);
    const V x3030CFCF = a5 ^ x30303030;
    const V x30104745 = x77555775 & x3030CFCF;
    const V x30555745 = x00555005 | x30104745;

    const V x30EFB74A = x00FFF00F ^ x30104745;
    // The inversion for o1, o2 and o4, all 1 in 13 (1101). It also enters both operands of
    // x59698E63, where for the all-zero input the two ones cancel and leave o3 at 0.
    const V xCF1048B5 = ~x30EFB74A;
    const V x080A080A = AndNot(a3, x77555775);
    const V xC71A40BF = xCF1048B5 ^ x080A080A;
    const V xCB164CB3 = x0C0C0C0C ^ xC71A40BF;
    o2 ^= (x00515001 | a6) ^ xCB164CB3;

    const V x9E4319E6 = a1 ^ xCB164CB3;
    const V x000019E6 = a5 & x9E4319E6;
    const V x33001AD6 = x33000330 ^ x000019E6;
    const V xF429738C = a2 ^ xC71A40BF;
    const V xC729695A = x33001AD6 ^ xF429738C;

    const V x00332121 = AndNot(a2, x33001AD6);
    const V x9E4018C6 = AndNot(x9E4319E6, x00332121);
    const V xC72996A5 = a5 ^ xC729695A;
    const V x59698E63 = x9E4018C6 ^ xC72996A5;
    o3 ^= AndNot(x30555745, a6) ^ x59698E63;

    const V xF4FF73FF = a4 | xF429738C;
    const V x33D6E55A = xC72996A5 ^ xF4FF73FF;
    const V x65656565 = a1 ^ x30303030;
    const V x56B3803F = x33D6E55A ^ x65656565;
    o4 ^= (x56B3803F & a6) ^ xC729695A;

    const V xF40083F0 = x00FFF00F ^ xF4FF73FF;
    const V x03D6640A = AndNot(x33D6E55A, xF40083F0);
    const V x61616161 = AndNot(x65656565, x0C0C0C0C);
    const V x62B7056B = x03D6640A ^ x61616161;
    // Shares its right-hand term with o4. Where a6 is clear o4 is xC729695A itself, and where a6
    // is set o1 is its complement, so a change to that term alters both outputs.
    o1 ^= (x62B7056B | a6) ^ xC729695A;
}

// The S-box circuits of this file, as the bitsliced kernel takes them
// (cipher/des/DesSlice.h).
struct DesGateBoxes {
    // Box counts from 0, so Box 0 is S1 and Box 7 is S8. It is a template argument and the choice
    // is made at compile time, leaving no branch at run time. A value outside 0 to 7 matches no
    // line and compiles to a call that leaves o1..o4 as they were. V is deduced from all ten
    // arguments, so inputs and outputs must have exactly the same type.
    template <int Box, class V>
    [[gnu::always_inline]] static void Apply(V a1, V a2, V a3, V a4, V a5, V a6, V& o1, V& o2, V& o3, V& o4) {
        if constexpr (Box == 0) S1(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 1) S2(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 2) S3(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 3) S4(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 4) S5(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 5) S6(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 6) S7(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
        if constexpr (Box == 7) S8(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
    }
};

}  // namespace
}  // namespace morvane
