// TBlowFish in memory on one core: through the component, chunk by chunk,
// ECB in both directions at each CPU level (AVX-512 without VBMI runs the
// AVX2 level's kernel) and CBC decryption, which goes through the same
// kernels, at the running level; and the ECB kernels on their own at each
// level over one buffer of 128 KiB, as the file pass hands them a piece of
// a segment (bench/KernelBench.h).
#include "BenchSupport.h"
#include "KernelBench.h"
#include "cipher/CpuLevel.h"
#include "cipher/blowfish/Blowfish.h"
#include "cipher/blowfish/BlowfishDispatch.h"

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

#if defined(__x86_64__)

// Tables of no particular key (the kernels take the same time under any),
// the S-boxes also as the byte planes TBlowFish keeps of them.
static void BM_Blowfish_Kernel(benchmark::State& state, morvane::TBlowfishRun run, TCpuLevel level) {
    std::uint32_t p[18], s[4][256];
    alignas(64) static std::uint8_t planes[4][4][256];
    std::uint32_t x = 1;
    for (auto& w : p) w = x = x * 0x9e3779b9u + 1;
    for (auto& box : s)
        for (auto& w : box) w = x = x * 0x9e3779b9u + 1;
    for (int n = 0; n < 4; ++n)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 256; ++i) planes[n][j][i] = static_cast<std::uint8_t>(s[n][i] >> (24 - 8 * j));
    morvane::bench::KernelBuffer(
        state, level, [&](std::uint8_t* data, std::size_t blocks) { return run(data, blocks, p, s, planes); });
}
BENCHMARK_CAPTURE(BM_Blowfish_Kernel, portable_encrypt, morvane::BlowfishEncipherPortable, TCpuLevel::Portable);
BENCHMARK_CAPTURE(BM_Blowfish_Kernel, avx2_encrypt, morvane::BlowfishEncipherAvx2, TCpuLevel::Avx2);
BENCHMARK_CAPTURE(BM_Blowfish_Kernel, avx2_decrypt, morvane::BlowfishDecipherAvx2, TCpuLevel::Avx2);
BENCHMARK_CAPTURE(BM_Blowfish_Kernel, avx512vbmi_encrypt, morvane::BlowfishEncipherAvx512Vbmi, TCpuLevel::Avx512Vbmi);
BENCHMARK_CAPTURE(BM_Blowfish_Kernel, avx512vbmi_decrypt, morvane::BlowfishDecipherAvx512Vbmi, TCpuLevel::Avx512Vbmi);

#endif
