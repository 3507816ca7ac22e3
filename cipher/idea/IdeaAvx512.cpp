// IDEA thirty-two blocks at a time in AVX-512 (F and BW), compiled with
// those enabled and called only where CpuLevel() allows: the kernel of the
// AVX2 file (IdeaAvx2.cpp) on registers twice as wide.
#include "cipher/idea/IdeaDispatch.h"
#include "cipher/idea/IdeaLanes.h"
#include "cipher/simd/Avx512.h"

namespace morvane {

namespace {

// Each 512-bit vector holds four independent groups of eight blocks, one
// in each 128-bit quarter (blocks 0 to 7, 8 to 15, 16 to 23, 24 to 31),
// since the unpack instructions work within quarters.
struct IdeaAvx512 : Avx512Lanes16 {
    static constexpr std::size_t Blocks = 32;
    static T Load(const std::uint8_t* p, int row) {
        const auto at = [p, row](int group) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64 * group + 16 * row));
        };
        T v = _mm512_castsi128_si512(at(0));
        v = _mm512_inserti32x4(v, at(1), 1);
        v = _mm512_inserti32x4(v, at(2), 2);
        return _mm512_inserti32x4(v, at(3), 3);
    }
    static void Store(std::uint8_t* p, int row, T v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * row), _mm512_castsi512_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 64 + 16 * row), _mm512_extracti32x4_epi32(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 128 + 16 * row), _mm512_extracti32x4_epi32(v, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 192 + 16 * row), _mm512_extracti32x4_epi32(v, 3));
    }
};

}  // namespace

// Two groups of thirty-two at a time, then one; thirty-two registers hold
// both groups' words and their temporaries.
std::size_t IdeaBlocksAvx512(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    std::size_t i = 0;
    for (; i + 2 * IdeaAvx512::Blocks <= count; i += 2 * IdeaAvx512::Blocks)
        IdeaLanes<IdeaAvx512, 2>(data + 8 * i, keys);
    for (; i + IdeaAvx512::Blocks <= count; i += IdeaAvx512::Blocks) IdeaLanes<IdeaAvx512, 1>(data + 8 * i, keys);
    return i;
}

}  // namespace morvane
