// The key stream sixty-four bytes at a time in AVX-512: four vectors of
// sixteen states (xor/KeyStreamLanes.h).
#include "cipher/simd/Avx512.h"
#include "xor/KeyStreamDispatch.h"
#include "xor/KeyStreamLanes.h"

namespace morvane {

namespace {

struct KeyStreamAvx512Lanes : Avx512Lanes32 {
    static constexpr std::size_t Lanes = 16;

    static T Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
    static T Mul(T a, T b) { return _mm512_mullo_epi32(a, b); }
    static std::uint32_t First(T s) { return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(s))); }

    // The key of byte 4j + v is the top byte of lane j of s[v]: each moves
    // down to byte v of its lane, and vpternlogd merges them two at a time
    // (a | b & mask).
    static void XorKeys(std::uint8_t* p, const T* s) {
        const T k01 = _mm512_ternarylogic_epi32(_mm512_srli_epi32(s[0], 24), _mm512_srli_epi32(s[1], 16),
                                                _mm512_set1_epi32(0x0000ff00), 0xf8);
        const T k012 = _mm512_ternarylogic_epi32(k01, _mm512_srli_epi32(s[2], 8), _mm512_set1_epi32(0x00ff0000), 0xf8);
        const T keys = _mm512_ternarylogic_epi32(k012, s[3], _mm512_set1_epi32(static_cast<int>(0xff000000u)), 0xf8);
        _mm512_storeu_si512(p, _mm512_xor_si512(_mm512_loadu_si512(p), keys));
    }
};

}  // namespace

std::size_t KeyStreamAvx512(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index,
                            std::uint8_t* data, std::size_t count) {
    return KeyStreamLanes<KeyStreamAvx512Lanes>(tables, state, index, data, count);
}

}  // namespace morvane
