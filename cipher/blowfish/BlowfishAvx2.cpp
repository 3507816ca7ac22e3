// Blowfish in scalar code built for processors with BMI1 and BMI2, chosen
// with the AVX2 level: bextr and shrx take each S-box index out of a half
// in one instruction without copying it first, which leaves the rounds
// fewer instructions to issue, and take the second index in one step
// instead of two, a cycle off each round's chain in the serial modes.
// The rounds are those of BlowfishRounds.h with that index policy.
#include <immintrin.h>

#include "cipher/blowfish/BlowfishDispatch.h"
#include "cipher/blowfish/BlowfishRounds.h"
#include "cipher/modes/Chaining.h"

namespace morvane {

namespace {

// The indices are taken as 64-bit words, which spares the compiler a zero
// extension of each before it addresses the table.
struct BlowfishBextrIndex : BlowfishScalar {
    template <int N>
    static T Box(T x, TBlowfishBoxes s) {
        const std::uint64_t w = x;
        if constexpr (N == 0) return s[0][w >> 24];
        if constexpr (N == 1) return s[1][_bextr_u64(w, 16, 8)];
        if constexpr (N == 2) return s[2][_bextr_u64(w, 8, 8)];
        return s[3][w & 0xff];
    }
};

// Eight blocks keep sixteen halves in flight.
constexpr std::size_t Lanes = 8;

}  // namespace

std::size_t BlowfishEncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishBoxes s,
                                 TBlowfishPlanes) {
    return BlowfishRun<BlowfishBextrIndex, Lanes, true>(data, count, p, s);
}

std::size_t BlowfishDecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishBoxes s,
                                 TBlowfishPlanes) {
    return BlowfishRun<BlowfishBextrIndex, Lanes, false>(data, count, p, s);
}

void BlowfishCBCAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     TBlowfishBoxes s) {
    ChainCBC2(data, count, reg, [p, s](std::uint32_t& w0, std::uint32_t& w1) {
        BlowfishEncipherWords<BlowfishBextrIndex>(w0, w1, p, s);
    });
}

void BlowfishCFBAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     TBlowfishBoxes s) {
    ChainCFB2(data, count, reg, [p, s](std::uint32_t& w0, std::uint32_t& w1) {
        BlowfishEncipherWords<BlowfishBextrIndex>(w0, w1, p, s);
    });
}

}  // namespace morvane
