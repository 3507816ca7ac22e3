// TDES in memory on one core: through the component, chunk by chunk, ECB
// in both directions at each CPU level (the bitsliced kernels), the serial
// CBC and CFB encryption (the table rounds), and CBC and CFB decryption at
// the running level (bitsliced); and the bitsliced kernels on their own at
// each level over one buffer of 128 KiB, as the file pass hands them a
// piece of a segment (bench/KernelBench.h).
#include "BenchSupport.h"
#include "KernelBench.h"
#include "cipher/CpuLevel.h"
#include "cipher/des/Des.h"
#include "cipher/des/DesDispatch.h"

using morvane::TCpuLevel;

static void BM_DES_ECB(benchmark::State& state, TCpuLevel level, bool encrypt) {
    morvane::TDES des;
    morvane::bench::CipherBufferAt(state, level, des, "password", morvane::ECBMode, encrypt);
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

#if defined(__x86_64__)

// Round keys of no particular key (the kernels take the same time under
// any); each kernel takes the buffer in whole batches of `batch` blocks.
static void BM_DES_Kernel(benchmark::State& state, morvane::TDesSliceKernel run, TCpuLevel level, std::size_t batch,
                          bool decrypt) {
    static morvane::TDesSliceKeys keys;
    std::uint32_t x = 1;
    for (auto& round : keys)
        for (auto& bit : round) bit = (x = x * 0x9e3779b9u + 1) >> 31 ? ~std::uint64_t{0} : 0;
    morvane::bench::KernelBuffer(state, level, [&](std::uint8_t* data, std::size_t blocks) {
        run(data, blocks / batch, keys, decrypt);
        return blocks / batch * batch;
    });
}
BENCHMARK_CAPTURE(BM_DES_Kernel, portable_encrypt, morvane::DesSlicePortable, TCpuLevel::Portable, 64, false);
BENCHMARK_CAPTURE(BM_DES_Kernel, avx2_encrypt, morvane::DesSliceAvx2, TCpuLevel::Avx2, 256, false);
BENCHMARK_CAPTURE(BM_DES_Kernel, avx2_decrypt, morvane::DesSliceAvx2, TCpuLevel::Avx2, 256, true);
BENCHMARK_CAPTURE(BM_DES_Kernel, avx512_encrypt, morvane::DesSliceAvx512, TCpuLevel::Avx512, 512, false);
BENCHMARK_CAPTURE(BM_DES_Kernel, avx512_decrypt, morvane::DesSliceAvx512, TCpuLevel::Avx512, 512, true);

#endif
