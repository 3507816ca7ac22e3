// TBlowFish in memory on one core: ECB in both directions at each CPU level
// (AVX-512 without VBMI runs the AVX2 level's kernel), and CBC decryption,
// which goes through the same kernels, at the running level.
#include "BenchSupport.h"
#include "cipher/CpuLevel.h"
#include "cipher/blowfish/Blowfish.h"

using morvane::TCpuLevel;

static void BM_Blowfish_ECB(benchmark::State& state, TCpuLevel level, bool encrypt) {
    morvane::TBlowFish blowfish;
    morvane::bench::CipherBufferAt(state, level, blowfish, "password12345678", morvane::ECBMode, encrypt);
}
BENCHMARK_CAPTURE(BM_Blowfish_ECB, portable_encrypt, TCpuLevel::Portable, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Blowfish_ECB, avx2_encrypt, TCpuLevel::Avx2, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Blowfish_ECB, avx2_decrypt, TCpuLevel::Avx2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Blowfish_ECB, avx512vbmi_encrypt, TCpuLevel::Avx512Vbmi, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Blowfish_ECB, avx512vbmi_decrypt, TCpuLevel::Avx512Vbmi, false)->Unit(benchmark::kMillisecond);

static void BM_Blowfish_CBC_decrypt(benchmark::State& state) {
    morvane::TBlowFish blowfish;
    morvane::bench::CipherBuffer(state, blowfish, "password12345678", morvane::CBCMode, false);
}
BENCHMARK(BM_Blowfish_CBC_decrypt)->Unit(benchmark::kMillisecond);
