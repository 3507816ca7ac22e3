// The key stream sixty-four bytes at a time in AVX2: two groups of four
// vectors of eight states (xor/KeyStreamLanes.h).
#include "cipher/simd/Avx2.h"
#include "xor/KeyStreamDispatch.h"
#include "xor/KeyStreamLanes.h"

namespace morvane {

namespace {

struct KeyStreamAvx2Lanes : Avx2Lanes32 {
    static constexpr std::size_t Lanes = 8;

    static T Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    static T Mul(T a, T b) { return _mm256_mullo_epi32(a, b); }
    static std::uint32_t First(T s) { return static_cast<std::uint32_t>(_mm256_cvtsi256_si32(s)); }

    // The key of byte 4j + v is the top byte of lane j of s[v]: each moves
    // down to byte v of its lane, the others masked off.
    static void XorKeys(std::uint8_t* p, const T* s) {
        const T k0 = _mm256_srli_epi32(s[0], 24);
        const T k1 = _mm256_and_si256(_mm256_srli_epi32(s[1], 16), _mm256_set1_epi32(0x0000ff00));
        const T k2 = _mm256_and_si256(_mm256_srli_epi32(s[2], 8), _mm256_set1_epi32(0x00ff0000));
        const T k3 = _mm256_and_si256(s[3], _mm256_set1_epi32(static_cast<int>(0xff000000u)));
        const T keys = _mm256_or_si256(_mm256_or_si256(k0, k1), _mm256_or_si256(k2, k3));
        auto* out = reinterpret_cast<T*>(p);
        _mm256_storeu_si256(out, _mm256_xor_si256(_mm256_loadu_si256(out), keys));
    }
};

}  // namespace

std::size_t KeyStreamAvx2(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index, std::uint8_t* data,
                          std::size_t count) {
    return KeyStreamLanes<KeyStreamAvx2Lanes>(tables, state, index, data, count);
}

}  // namespace morvane
