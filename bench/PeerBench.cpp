// Our components beside Crypto++ on the same 4 MiB buffer, ECB, in chunks
// of 4096 bytes as a file pass takes them, so the ratios come from one run.
// Debian's OpenSSL has neither IDEA nor RC5, hence Crypto++ as the peer.
#include <crypto++/blowfish.h>
#include <crypto++/idea.h>
#include <crypto++/modes.h>
#include <crypto++/rc5.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "cipher/Blowfish.h"
#include "cipher/Idea.h"
#include "cipher/Rc5.h"

namespace {

using morvane::bench::BufferSize;

const CryptoPP::byte Key16[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '1', '2', '3', '4', '5', '6', '7', '8'};

void CryptoppBuffer(benchmark::State& state, CryptoPP::BlockCipher& cipher) {
    std::vector<std::uint8_t> data(BufferSize, 0x5a);
    CryptoPP::ECB_Mode_ExternalCipher::Encryption ecb(cipher);
    for (auto _ : state) {
        for (std::size_t p = 0; p < data.size(); p += morvane::TCrypto::ChunkSize)
            ecb.ProcessData(data.data() + p, data.data() + p, morvane::TCrypto::ChunkSize);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

void BM_Morvane_IDEA_ECB(benchmark::State& state) {
    morvane::TIDEA idea;
    morvane::bench::EncryptBuffer(state, idea, "password12345678");
}

void BM_Cryptopp_IDEA_ECB(benchmark::State& state) {
    CryptoPP::IDEA::Encryption idea(Key16, sizeof Key16);
    CryptoppBuffer(state, idea);
}

void BM_Morvane_Blowfish_ECB(benchmark::State& state) {
    morvane::TBlowFish blowfish;
    morvane::bench::EncryptBuffer(state, blowfish, "password12345678");
}

void BM_Cryptopp_Blowfish_ECB(benchmark::State& state) {
    CryptoPP::Blowfish::Encryption blowfish(Key16, sizeof Key16);
    CryptoppBuffer(state, blowfish);
}

// RC5-32 with 8 rounds, the component's default.
void BM_Morvane_RC5_ECB(benchmark::State& state) {
    morvane::TRC5 rc5;
    morvane::bench::EncryptBuffer(state, rc5, "password12345678");
}

void BM_Cryptopp_RC5_ECB(benchmark::State& state) {
    CryptoPP::RC5::Encryption rc5;
    rc5.SetKeyWithRounds(Key16, sizeof Key16, 8);
    CryptoppBuffer(state, rc5);
}

}  // namespace

BENCHMARK(BM_Morvane_IDEA_ECB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cryptopp_IDEA_ECB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Morvane_Blowfish_ECB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cryptopp_Blowfish_ECB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Morvane_RC5_ECB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cryptopp_RC5_ECB)->Unit(benchmark::kMillisecond);
