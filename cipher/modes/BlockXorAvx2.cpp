// The exclusive-or of two byte runs, 64 bytes a step in AVX2 registers.
#include <immintrin.h>

#include "cipher/modes/BlockXorDispatch.h"

namespace morvane {

void BlockXorAvx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m256i* const d = reinterpret_cast<__m256i*>(dst + i);
        const __m256i* const s = reinterpret_cast<const __m256i*>(src + i);
        const __m256i a = _mm256_xor_si256(_mm256_loadu_si256(d), _mm256_loadu_si256(s));
        const __m256i b = _mm256_xor_si256(_mm256_loadu_si256(d + 1), _mm256_loadu_si256(s + 1));
        _mm256_storeu_si256(d, a);
        _mm256_storeu_si256(d + 1, b);
    }
    BlockXorPortable(dst + i, src + i, n - i);
}

}  // namespace morvane
