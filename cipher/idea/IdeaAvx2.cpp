// IDEA sixteen blocks at a time in AVX2, compiled with AVX2 enabled and
// called only where the processor has it.
#include "cipher/idea/IdeaDispatch.h"
#include "cipher/idea/IdeaLanes.h"
#include "cipher/simd/Avx2.h"

namespace morvane {

namespace {

// Each 256-bit vector holds two independent groups of eight blocks: blocks
// 0 to 7 in its low half and 8 to 15 in its high half, since the unpack
// instructions work within halves.
struct IdeaAvx2 : Avx2Lanes16 {
    static constexpr std::size_t Blocks = 16;
    static T Load(const std::uint8_t* p, int row) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * row));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64 + 16 * row));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
    static void Store(std::uint8_t* p, int row, T v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * row), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 64 + 16 * row), _mm256_extracti128_si256(v, 1));
    }
};

// Four groups of sixteen at a time (measured best on Zen 3: the rounds are
// a chain of dependent multiplications), then one.
constexpr int Groups = 4;

}  // namespace

std::size_t IdeaBlocksAvx2(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    std::size_t i = 0;
    for (; i + Groups * IdeaAvx2::Blocks <= count; i += Groups * IdeaAvx2::Blocks)
        IdeaLanes<IdeaAvx2, Groups>(data + 8 * i, keys);
    for (; i + IdeaAvx2::Blocks <= count; i += IdeaAvx2::Blocks) IdeaLanes<IdeaAvx2, 1>(data + 8 * i, keys);
    return i;
}

}  // namespace morvane
