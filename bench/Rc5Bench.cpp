#include "BenchSupport.h"
#include "cipher/rc5/Rc5.h"

// RC5-32 with 8 rounds (the component's default) and 16-byte keys, and
// the designer's nominal 12 rounds.
static void BM_RC5_ECB(benchmark::State& state) {
    morvane::TRC5 rc5;
    rc5.SetRounds(static_cast<std::uint8_t>(state.range(0)));
    morvane::bench::EncryptBuffer(state, rc5, "password12345678");
}
BENCHMARK(BM_RC5_ECB)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);
