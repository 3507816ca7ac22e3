// TIDEA in memory on one core through the component, chunk by chunk, and
// its ECB kernels on their own at each CPU level over one buffer of 128 KiB,
// as the file pass hands them a piece of a segment (bench/KernelBench.h).
#include "BenchSupport.h"
#include "KernelBench.h"
#include "cipher/idea/Idea.h"
#include "cipher/idea/IdeaDispatch.h"

static void BM_IDEA_ECB(benchmark::State& state) {
    morvane::TIDEA idea;
    morvane::bench::EncryptBuffer(state, idea, "password12345678");
}
BENCHMARK(BM_IDEA_ECB)->Unit(benchmark::kMillisecond);

#if defined(__x86_64__)

using morvane::TCpuLevel;

// Subkeys of no particular key: the kernels take the same time under any.
static void BM_IDEA_Kernel(benchmark::State& state, morvane::TIdeaRun run, TCpuLevel level) {
    std::uint16_t keys[52];
    for (int i = 0; i < 52; ++i) keys[i] = static_cast<std::uint16_t>(0x9e37 * (i + 1));
    morvane::bench::KernelBuffer(state, level,
                                 [&](std::uint8_t* data, std::size_t blocks) { return run(data, blocks, keys); });
}
BENCHMARK_CAPTURE(BM_IDEA_Kernel, portable, morvane::IdeaBlocksPortable, TCpuLevel::Portable);
BENCHMARK_CAPTURE(BM_IDEA_Kernel, avx2, morvane::IdeaBlocksAvx2, TCpuLevel::Avx2);
BENCHMARK_CAPTURE(BM_IDEA_Kernel, avx512, morvane::IdeaBlocksAvx512, TCpuLevel::Avx512);

#endif
