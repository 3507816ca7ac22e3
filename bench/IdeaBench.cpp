#include "BenchSupport.h"
#include "cipher/idea/Idea.h"

static void BM_IDEA_ECB(benchmark::State& state) {
    morvane::TIDEA idea;
    morvane::bench::EncryptBuffer(state, idea, "password12345678");
}
BENCHMARK(BM_IDEA_ECB)->Unit(benchmark::kMillisecond);
