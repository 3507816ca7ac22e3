// TRC5 in memory on one core through the component, chunk by chunk, and
// its ECB kernels on their own at each CPU level, both ways, over one
// buffer of 128 KiB, as the file pass hands them a piece of a segment
// (bench/KernelBench.h).
#include "BenchSupport.h"
#include "KernelBench.h"
#include "cipher/rc5/Rc5.h"
#include "cipher/rc5/Rc5Dispatch.h"

// RC5-32 with 8 rounds (the component's default) and 16-byte keys, and
// the designer's nominal 12 rounds.
static void BM_RC5_ECB(benchmark::State& state) {
    morvane::TRC5 rc5;
    rc5.SetRounds(static_cast<std::uint8_t>(state.range(0)));
    morvane::bench::EncryptBuffer(state, rc5, "password12345678");
}
BENCHMARK(BM_RC5_ECB)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

#if defined(__x86_64__)

using morvane::TCpuLevel;

// A key table of no particular key (the kernels take the same time under
// any), at 8, 12 and 255 rounds.
static void BM_RC5_Kernel(benchmark::State& state, morvane::TRc5Run run, TCpuLevel level) {
    std::uint32_t table[2 * 255 + 2];
    for (std::size_t i = 0; i < std::size(table); ++i) table[i] = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
    const auto rounds = static_cast<unsigned>(state.range(0));
    morvane::bench::KernelBuffer(
        state, level, [&](std::uint8_t* data, std::size_t blocks) { return run(data, blocks, table, rounds); });
}
static void Rounds(benchmark::internal::Benchmark* b) { b->Arg(8)->Arg(12)->Arg(255); }
BENCHMARK_CAPTURE(BM_RC5_Kernel, portable_encrypt, morvane::Rc5EncipherPortable, TCpuLevel::Portable)->Apply(Rounds);
BENCHMARK_CAPTURE(BM_RC5_Kernel, portable_decrypt, morvane::Rc5DecipherPortable, TCpuLevel::Portable)->Apply(Rounds);
BENCHMARK_CAPTURE(BM_RC5_Kernel, avx2_encrypt, morvane::Rc5EncipherAvx2, TCpuLevel::Avx2)->Apply(Rounds);
BENCHMARK_CAPTURE(BM_RC5_Kernel, avx2_decrypt, morvane::Rc5DecipherAvx2, TCpuLevel::Avx2)->Apply(Rounds);
BENCHMARK_CAPTURE(BM_RC5_Kernel, avx512_encrypt, morvane::Rc5EncipherAvx512, TCpuLevel::Avx512)->Apply(Rounds);
BENCHMARK_CAPTURE(BM_RC5_Kernel, avx512_decrypt, morvane::Rc5DecipherAvx512, TCpuLevel::Avx512)->Apply(Rounds);

#endif
