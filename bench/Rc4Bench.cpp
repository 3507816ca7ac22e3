/*
 * Times EncryptBuffer with a TRC4 under one fixed password, reported in milliseconds.
 */
#include "BenchSupport.h"
#include "cipher/rc4/Rc4.h"

static void BM_RC4(benchmark::State& state) {
    morvane::TRC4 rc4;
    morvane::bench::EncryptBuffer(state, rc4, "password");
}
BENCHMARK(BM_RC4)->Unit(benchmark::kMillisecond);
