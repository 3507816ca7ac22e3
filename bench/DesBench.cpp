#include "BenchSupport.h"
#include "cipher/Des.h"

static void BM_DES_ECB(benchmark::State& state) {
    morvane::TDES des;
    morvane::bench::EncryptBuffer(state, des, "password");
}
BENCHMARK(BM_DES_ECB)->Unit(benchmark::kMillisecond);
