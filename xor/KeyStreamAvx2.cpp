// The key stream in AVX2: groups of four vectors of eight states, 32 bytes
// (xor/KeyStreamLanes.h).
#include <immintrin.h>

#include "cipher/simd/Avx2.h"
#include "xor/KeyStreamDispatch.h"
#include "xor/KeyStreamLanes.h"

namespace morvane {

namespace {

// 32 bytes let through, then 32 held back: a mask of the first n at 32 - n.
alignas(64) constexpr std::uint8_t MaskBytes[64] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};

struct KeyStreamAvx2Lanes : Avx2Lanes32 {
    static constexpr std::size_t Lanes = 8;
    static constexpr std::size_t MaxGroups = TKeyStreamTables::MaxGroups32;

    static const TKeyStreamTables::Advance& Plan(const TKeyStreamTables& tables) { return tables.advance32; }
    static T Mul(T a, T b) { return _mm256_mullo_epi32(a, b); }
    static std::uint32_t Lane(T s, std::size_t j) {
        return static_cast<std::uint32_t>(
            _mm256_cvtsi256_si32(_mm256_permutevar8x32_epi32(s, _mm256_set1_epi32(static_cast<int>(j)))));
    }
    static T Load(const void* p) { return _mm256_loadu_si256(static_cast<const T*>(p)); }

    // A group is a row.
    static T Start(const TKeyStreamTables::LaneRow* const* rows, const std::uint32_t* at, std::size_t first,
                   std::size_t v) {
        const TKeyStreamTables::LaneRow& row = *rows[first / 32];
        return Add(Mul(Load(row.mul[v].data()), Set1(at[first / 32])), Load(row.add[v].data()));
    }

    // The key of byte 4j + v is the top byte of lane j of s[v]: each moves
    // down to byte v of its lane, the others masked off.
    static T Keys(const T* s) {
        const T k0 = _mm256_srli_epi32(s[0], 24);
        const T k1 = _mm256_and_si256(_mm256_srli_epi32(s[1], 16), _mm256_set1_epi32(0x0000ff00));
        const T k2 = _mm256_and_si256(_mm256_srli_epi32(s[2], 8), _mm256_set1_epi32(0x00ff0000));
        const T k3 = _mm256_and_si256(s[3], _mm256_set1_epi32(static_cast<int>(0xff000000u)));
        return _mm256_or_si256(_mm256_or_si256(k0, k1), _mm256_or_si256(k2, k3));
    }
    static T LoadBytes(const std::uint8_t* p) { return Load(p); }
    static void StoreBytes(std::uint8_t* p, T x) { _mm256_storeu_si256(reinterpret_cast<T*>(p), x); }
    static T Mask(std::size_t bytes) { return Load(MaskBytes + 32 - bytes); }
    static T XorFirst(T data, T keys, T mask) { return Xor(data, _mm256_and_si256(keys, mask)); }
};

}  // namespace

std::size_t KeyStreamAvx2(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index, std::uint8_t* data,
                          std::size_t count) {
    return KeyStreamLanes<KeyStreamAvx2Lanes>(tables, state, index, data, count);
}

}  // namespace morvane
