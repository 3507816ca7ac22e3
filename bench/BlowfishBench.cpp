#include "BenchSupport.h"
#include "cipher/blowfish/Blowfish.h"

static void BM_Blowfish_ECB(benchmark::State& state) {
    morvane::TBlowFish blowfish;
    morvane::bench::EncryptBuffer(state, blowfish, "password12345678");
}
BENCHMARK(BM_Blowfish_ECB)->Unit(benchmark::kMillisecond);
