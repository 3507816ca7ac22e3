// TDES in memory on one core: ECB in both directions at each CPU level
// (the bitsliced kernels), the serial CBC and CFB encryption (the table
// rounds), and CBC and CFB decryption at the running level (bitsliced).
#include <optional>

#include "BenchSupport.h"
#include "cipher/CpuLevel.h"
#include "cipher/des/Des.h"

using morvane::TCpuLevel;

static void BM_DES_ECB(benchmark::State& state, TCpuLevel level, bool encrypt) {
    if (!morvane::ForceCpuLevel(level)) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    morvane::TDES des;
    morvane::bench::CipherBuffer(state, des, "password", morvane::ECBMode, encrypt);
    morvane::ForceCpuLevel(std::nullopt);
}
BENCHMARK_CAPTURE(BM_DES_ECB, portable_encrypt, TCpuLevel::Portable, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_ECB, portable_decrypt, TCpuLevel::Portable, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_ECB, avx2_encrypt, TCpuLevel::Avx2, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_ECB, avx2_decrypt, TCpuLevel::Avx2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_ECB, avx512_encrypt, TCpuLevel::Avx512, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_ECB, avx512_decrypt, TCpuLevel::Avx512, false)->Unit(benchmark::kMillisecond);

static void BM_DES_Chained(benchmark::State& state, morvane::TCipherMode mode, bool encrypt) {
    morvane::TDES des;
    morvane::bench::CipherBuffer(state, des, "password", mode, encrypt);
}
BENCHMARK_CAPTURE(BM_DES_Chained, cbc_encrypt, morvane::CBCMode, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_Chained, cfb_encrypt, morvane::CFBMode, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_Chained, cbc_decrypt, morvane::CBCMode, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DES_Chained, cfb_decrypt, morvane::CFBMode, false)->Unit(benchmark::kMillisecond);
