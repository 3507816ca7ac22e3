// The key stream in AVX-512: groups of four vectors of sixteen states, 64
// bytes (xor/KeyStreamLanes.h).
#include <immintrin.h>

#include "cipher/simd/Avx512.h"
#include "xor/KeyStreamDispatch.h"
#include "xor/KeyStreamLanes.h"

namespace morvane {

namespace {

struct KeyStreamAvx512Lanes : Avx512Lanes32 {
    static constexpr std::size_t Lanes = 16;
    static constexpr std::size_t MaxGroups = TKeyStreamTables::MaxGroups64;

    static const TKeyStreamTables::Advance& Plan(const TKeyStreamTables& tables) { return tables.advance64; }
    static T Mul(T a, T b) { return _mm512_mullo_epi32(a, b); }
    static std::uint32_t Lane(T s, std::size_t j) {
        const T moved = _mm512_permutexvar_epi32(_mm512_set1_epi32(static_cast<int>(j)), s);
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(moved)));
    }

    // Lanes 0 to 7 from the group's first row, 8 to 15 from its second.
    static T Start(const TKeyStreamTables::LaneRow* const* rows, const std::uint32_t* at, std::size_t first,
                   std::size_t v) {
        rows += first / 32;
        at += first / 32;
        const auto both = [&](const std::uint32_t* lo, const std::uint32_t* hi) {
            return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo))),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi)), 1);
        };
        const T state = _mm512_inserti64x4(_mm512_set1_epi32(static_cast<int>(at[0])),
                                           _mm256_set1_epi32(static_cast<int>(at[1])), 1);
        return Add(Mul(both(rows[0]->mul[v].data(), rows[1]->mul[v].data()), state),
                   both(rows[0]->add[v].data(), rows[1]->add[v].data()));
    }

    // The key of byte 4j + v is the top byte of lane j of s[v]: each moves
    // down to byte v of its lane, and vpternlogd merges them two at a time
    // (a | b & mask).
    static T Keys(const T* s) {
        const T k01 = _mm512_ternarylogic_epi32(_mm512_srli_epi32(s[0], 24), _mm512_srli_epi32(s[1], 16),
                                                _mm512_set1_epi32(0x0000ff00), 0xf8);
        const T k012 = _mm512_ternarylogic_epi32(k01, _mm512_srli_epi32(s[2], 8), _mm512_set1_epi32(0x00ff0000), 0xf8);
        return _mm512_ternarylogic_epi32(k012, s[3], _mm512_set1_epi32(static_cast<int>(0xff000000u)), 0xf8);
    }
    static T LoadBytes(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
    static void StoreBytes(std::uint8_t* p, T x) { _mm512_storeu_si512(p, x); }
    static __mmask64 Mask(std::size_t bytes) { return bytes >= 64 ? ~0ull : (1ull << bytes) - 1; }
    static T XorFirst(T data, T keys, __mmask64 mask) { return _mm512_mask_blend_epi8(mask, data, Xor(data, keys)); }
};

}  // namespace

std::size_t KeyStreamAvx512(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index,
                            std::uint8_t* data, std::size_t count) {
    return KeyStreamLanes<KeyStreamAvx512Lanes>(tables, state, index, data, count);
}

}  // namespace morvane
