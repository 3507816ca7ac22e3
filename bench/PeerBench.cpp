// Our components beside the best-kept libraries on the same 4 MiB buffer,
// in chunks of 4096 bytes as a file pass takes them: DES, IDEA and Blowfish
// beside Botan 2 (and OpenSSL 3 and Crypto++ where they have the cipher),
// RC4 beside OpenSSL's EVP_rc4, RC5-32/8 beside Crypto++ (Debian's OpenSSL
// has neither IDEA nor RC5, Botan 2 no RC5). ECB, CBC and CFB, both ways.
// Run on one core; at the end a table gives each peer's time over ours.
#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <crypto++/blowfish.h>
#include <crypto++/des.h>
#include <crypto++/idea.h>
#include <crypto++/modes.h>
#include <crypto++/rc5.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "cipher/blowfish/Blowfish.h"
#include "cipher/des/Des.h"
#include "cipher/idea/Idea.h"
#include "cipher/rc4/Rc4.h"
#include "cipher/rc5/Rc5.h"

namespace {

using morvane::TCipherMode;
using morvane::TCrypto;
using morvane::bench::BufferSize;
// A pass takes a whole chunk, so this must be a multiple of every cipher's block and must divide
// BufferSize: 4 MiB / 4096 = 1024 passes per iteration.
constexpr std::size_t Chunk = TCrypto::ChunkSize;

// Sixteen bytes without a terminator, so a length must go with it wherever it is used; DES takes
// the first 8.
const std::uint8_t Key[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '1', '2', '3', '4', '5', '6', '7', '8'};
// Eight bytes, one block of each block cipher here. Spelled as characters so that sizeof gives 8,
// with no terminating zero counted.
const std::uint8_t Iv[] = {'I', 'V', '-', 't', 'e', 'x', 't', '!'};
constexpr int Rc5Rounds = 8;  // the component's default

// Indexed by TCipherMode, so the order must follow the enumerators' values.
const char* const ModeNames[] = {"ECB", "CBC", "CFB"};

// A peer's pass over one 4096-byte chunk in place; it keeps its own chain.
using ChunkPass = std::function<void(std::uint8_t*)>;

// The buffer is not refilled between iterations: each one transforms what the last one left. Only
// the passes are timed, since the caller has built `pass` and the vector is filled before the loop
// starts.
void PeerBuffer(benchmark::State& state, const ChunkPass& pass) {
    std::vector<std::uint8_t> data(BufferSize, 0x5a);
    for (auto _ : state) {
        for (std::size_t p = 0; p < data.size(); p += Chunk) pass(data.data() + p);
        benchmark::DoNotOptimize(data.data());
    }
    // This yields the bytes_per_second counter that RatioReporter looks up with at(), which throws
    // if it is absent.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

// ECB goes straight to the block cipher, many blocks a call; CBC and CFB go through Botan's mode
// object. Shared pointers hold either one because std::function needs a callable that can be
// copied.
ChunkPass Botan2(const std::string& name, std::size_t keyLength, TCipherMode mode, bool encrypt) {
    if (mode == morvane::ECBMode) {
        std::shared_ptr<Botan::BlockCipher> c = Botan::BlockCipher::create_or_throw(name);
        c->set_key(Key, keyLength);
        // With 8-byte blocks this is 4096 / 8 = 512 blocks a call.
        const std::size_t blocks = Chunk / c->block_size();
        if (encrypt) return [c, blocks](std::uint8_t* p) { c->encrypt_n(p, p, blocks); };
        return [c, blocks](std::uint8_t* p) { c->decrypt_n(p, p, blocks); };
    }
    std::shared_ptr<Botan::Cipher_Mode> m = Botan::Cipher_Mode::create_or_throw(
        name + (mode == morvane::CBCMode ? "/CBC/NoPadding" : "/CFB"), encrypt ? Botan::ENCRYPTION : Botan::DECRYPTION);
    m->set_key(Key, keyLength);
    // Started once, when the pass is made. Every later process() call continues the chain from the
    // chunk before, so the message is never finished, not even between iterations.
    m->start(Iv, sizeof Iv);
    return [m](std::uint8_t* p) { m->process(p, Chunk); };
}

// OpenSSL 3 keeps DES, Blowfish and RC4 in its legacy provider.
ChunkPass OpenSsl3(const EVP_CIPHER* cipher, bool encrypt) {
    // Loaded once for the whole process and kept. The default provider has to be named too,
    // because loading any provider explicitly stops OpenSSL from falling back on it by itself.
    static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* const standard = OSSL_PROVIDER_load(nullptr, "default");
    if (legacy == nullptr || standard == nullptr) throw std::runtime_error("OpenSSL's legacy provider is missing");
    std::shared_ptr<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // No key length is passed, so the cipher's own default holds: 8 bytes for DES, 16 for Blowfish
    // and RC4, the same as KeyLength gives. ECB and RC4 ignore the IV.
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, Key, Iv, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("EVP_CipherInit_ex failed");
    // With padding on, a block mode's decryption holds back the last block of an update, so a
    // first chunk of 4096 bytes would give only 4088.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    return [ctx](std::uint8_t* p) {
        int n = 0;
        EVP_CipherUpdate(ctx.get(), p, &n, p, static_cast<int>(Chunk));
    };
}

// C is the bare block cipher, which the switch wraps in a mode. With `rounds` at 0 the Rounds
// parameter is marked as one that may go unused, which suits the ciphers with a fixed count; RC5
// passes its count so that both sides do the same work.
template <class C>
ChunkPass Cryptopp(TCipherMode mode, bool encrypt, std::size_t keyLength, int rounds = 0) {
    // Crypto++ refuses a parameter that goes unused: no IV in ECB.
    CryptoPP::AlgorithmParameters params = CryptoPP::MakeParameters(CryptoPP::Name::Rounds(), rounds, rounds != 0);
    if (mode != morvane::ECBMode) params(CryptoPP::Name::IV(), CryptoPP::ConstByteArrayParameter(Iv, sizeof Iv));
    std::shared_ptr<CryptoPP::SymmetricCipher> c;
    switch (mode) {
        case morvane::ECBMode:
            if (encrypt) c = std::make_shared<typename CryptoPP::ECB_Mode<C>::Encryption>();
            else c = std::make_shared<typename CryptoPP::ECB_Mode<C>::Decryption>();
            break;
        case morvane::CBCMode:
            if (encrypt) c = std::make_shared<typename CryptoPP::CBC_Mode<C>::Encryption>();
            else c = std::make_shared<typename CryptoPP::CBC_Mode<C>::Decryption>();
            break;
        case morvane::CFBMode:
            // No feedback size is given, so Crypto++ feeds back a whole block, which matches
            // OpenSSL's cfb64.
            if (encrypt) c = std::make_shared<typename CryptoPP::CFB_Mode<C>::Encryption>();
            else c = std::make_shared<typename CryptoPP::CFB_Mode<C>::Decryption>();
            break;
    }
    // Key, rounds and IV all go in here, once; ProcessData then carries the chain from chunk to
    // chunk.
    c->SetKey(Key, keyLength, params);
    return [c](std::uint8_t* p) { c->ProcessData(p, p, Chunk); };
}

// Any name but DES gets Blowfish, so PeersOf must call this for those two only.
const EVP_CIPHER* EvpFor(const std::string& cipher, TCipherMode mode) {
    if (cipher == "DES")
        return mode == morvane::ECBMode ? EVP_des_ecb() : mode == morvane::CBCMode ? EVP_des_cbc() : EVP_des_cfb64();
    return mode == morvane::ECBMode ? EVP_bf_ecb() : mode == morvane::CBCMode ? EVP_bf_cbc() : EVP_bf_cfb64();
}

// A name that matches none of the four tests gives RC5, and `rounds` has no effect on the others.
std::unique_ptr<TCrypto> Ours(const std::string& cipher, int rounds = Rc5Rounds) {
    if (cipher == "DES") return std::make_unique<morvane::TDES>();
    if (cipher == "IDEA") return std::make_unique<morvane::TIDEA>();
    if (cipher == "Blowfish") return std::make_unique<morvane::TBlowFish>();
    if (cipher == "RC4") return std::make_unique<morvane::TRC4>();
    auto rc5 = std::make_unique<morvane::TRC5>();
    // The count must fit in a byte; the largest that main asks for is 255.
    rc5->SetRounds(static_cast<std::uint8_t>(rounds));
    return rc5;
}

// The keys our components take from the same bytes as the peers'.
std::size_t KeyLength(const std::string& cipher) { return cipher == "DES" ? 8 : 16; }

// The table's columns in order. The spelling must equal the keys in PeersOf, since both go into
// the benchmark names by which results are found.
const char* const Peers[] = {"Botan 2", "OpenSSL 3", "Crypto++"};

// Every peer that has the cipher in the mode, by name.
std::map<std::string, std::function<ChunkPass()>> PeersOf(const std::string& cipher, TCipherMode mode, bool encrypt) {
    // Holds factories, not finished passes, so a peer's key setup happens only if its benchmark
    // runs. The closures capture by value because they outlive this call.
    std::map<std::string, std::function<ChunkPass()>> peers;
    const std::size_t length = KeyLength(cipher);
    if (cipher == "DES" || cipher == "IDEA" || cipher == "Blowfish")
        peers["Botan 2"] = [=] { return Botan2(cipher, length, mode, encrypt); };
    if (cipher == "DES" || cipher == "Blowfish")
        peers["OpenSSL 3"] = [=] { return OpenSsl3(EvpFor(cipher, mode), encrypt); };
    // RC4 is the same operation both ways, so mode and direction are ignored.
    if (cipher == "RC4") peers["OpenSSL 3"] = [=] { return OpenSsl3(EVP_rc4(), true); };
    if (cipher == "DES") peers["Crypto++"] = [=] { return Cryptopp<CryptoPP::DES>(mode, encrypt, length); };
    if (cipher == "IDEA") peers["Crypto++"] = [=] { return Cryptopp<CryptoPP::IDEA>(mode, encrypt, length); };
    if (cipher == "Blowfish") peers["Crypto++"] = [=] { return Cryptopp<CryptoPP::Blowfish>(mode, encrypt, length); };
    if (cipher == "RC5") peers["Crypto++"] = [=] { return Cryptopp<CryptoPP::RC5>(mode, encrypt, length, Rc5Rounds); };
    return peers;
}

// Collects each benchmark's best time per iteration (the machine may be
// shared: the fastest of the repetitions is the least disturbed) while the
// console shows the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips the aggregates (mean, median and the like), which would compete with real runs
            // for the minimum, and failed runs, whose time means nothing.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.run_name.str();
            const double t = run.GetAdjustedRealTime();
            // Repetitions share a name, so times of 5.0, 4.6 and 4.8 leave 4.6, with the rate of
            // that same run. The test for presence comes first because time[name] would insert a
            // zero that no run could beat.
            if (!time.contains(name) || t < time[name]) {
                time[name] = t;
                rate[name] = run.counters.at("bytes_per_second").value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> time, rate;  // per iteration, in one unit; bytes per second
};

// Name() serves both to register a benchmark and to find its result, as in "DES/CBC/decrypt/Botan
// 2", so the two cannot drift apart.
struct Row {
    std::string cipher, mode, direction;
    std::string Name(const std::string& who) const { return cipher + "/" + mode + "/" + direction + "/" + who; }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the library's own options from argv, so whatever is left is unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Filled in the order of registration, which becomes the order of the table.
    std::vector<Row> rows;
    for (const std::string cipher : {"DES", "IDEA", "Blowfish", "RC4", "RC5"}) {
        for (const TCipherMode mode : {morvane::ECBMode, morvane::CBCMode, morvane::CFBMode}) {
            if (cipher == "RC4" && mode != morvane::ECBMode) break;  // a stream cipher: one pass, both ways
            for (const bool encrypt : {true, false}) {
                if (cipher == "RC4" && !encrypt) break;
                const Row row{cipher, cipher == "RC4" ? "stream" : ModeNames[mode], encrypt ? "encrypt" : "decrypt"};
                rows.push_back(row);
                const std::string key(reinterpret_cast<const char*>(Key), KeyLength(cipher));
                // The benchmarks run after these loops have ended, so the closure copies what it
                // needs.
                benchmark::RegisterBenchmark(row.Name("Morvane").c_str(), [=](benchmark::State& state) {
                    auto ours = Ours(cipher);
                    morvane::bench::CipherBuffer(state, *ours, key, mode, encrypt);
                })->Unit(benchmark::kMillisecond);
                // The map is a temporary that dies with this loop, so each closure takes its own
                // copy of the factory.
                for (const auto& [peer, make] : PeersOf(cipher, mode, encrypt))
                    benchmark::RegisterBenchmark(row.Name(peer).c_str(), [make = make](benchmark::State& state) {
                        // make() finishes before PeerBuffer is entered, which keeps key setup out
                        // of the timing.
                        PeerBuffer(state, make());
                    })->Unit(benchmark::kMillisecond);
            }
        }
    }

    // RC5 at other round counts (Crypto++ takes 1 at least), ECB encryption.
    for (const int rounds : {1, 12, 255}) {
        // The round count is part of the cipher's name, as in "RC5/12/ECB/encrypt/Morvane", so
        // these rows stay apart from the RC5 rows at the default count.
        const Row row{"RC5/" + std::to_string(rounds), "ECB", "encrypt"};
        rows.push_back(row);
        const std::string key(reinterpret_cast<const char*>(Key), KeyLength("RC5"));
        benchmark::RegisterBenchmark(row.Name("Morvane").c_str(), [=](benchmark::State& state) {
            auto ours = Ours("RC5", rounds);
            morvane::bench::CipherBuffer(state, *ours, key, morvane::ECBMode, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(row.Name("Crypto++").c_str(), [=](benchmark::State& state) {
            PeerBuffer(state, Cryptopp<CryptoPP::RC5>(morvane::ECBMode, true, KeyLength("RC5"), rounds));
        })->Unit(benchmark::kMillisecond);
    }

    RatioReporter reporter;
    // Runs only what --benchmark_filter lets through, so the table below must cope with names that
    // have no result.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios: peer time / Morvane time (above 1: Morvane is faster)\n");
    std::printf("(RC5/n: n rounds; RC5 alone: %d rounds, the component's default. vs ECB: CBC and CFB\n", Rc5Rounds);
    std::printf(" decryption against our own ECB run of the blocks they use: ECB decryption for CBC,\n");
    std::printf(" ECB encryption for CFB)\n");
    std::printf("%-9s %-6s %-8s %12s", "cipher", "mode", "way", "Morvane MB/s");
    for (const char* peer : Peers) std::printf(" %10s", peer);
    std::printf(" %7s\n", "vs ECB");
    for (const Row& row : rows) {
        const auto ours = reporter.time.find(row.Name("Morvane"));
        if (ours == reporter.time.end()) continue;
        // MB here means 10^6 bytes, not MiB.
        std::printf("%-9s %-6s %-8s %12.0f", row.cipher.c_str(), row.mode.c_str(), row.direction.c_str(),
                    reporter.rate[row.Name("Morvane")] / 1e6);
        for (const char* peer : Peers) {
            // A dash stands for a peer without the cipher or without a result. Otherwise 12 ms for
            // the peer against 8 ms for ours prints 1.50x.
            const auto theirs = reporter.time.find(row.Name(peer));
            if (theirs == reporter.time.end()) std::printf(" %10s", "-");
            else std::printf(" %9.2fx", theirs->second / ours->second);
        }
        const Row ecb{row.cipher, "ECB", row.mode == "CBC" ? "decrypt" : "encrypt"};
        const auto own = reporter.time.find(ecb.Name("Morvane"));
        // Encryption gets no figure. For decryption, 4 ms in ECB against 5 ms in CBC prints 0.80x,
        // so the distance below 1 is what the chaining costs.
        if (row.direction == "decrypt" && row.mode != "ECB" && own != reporter.time.end())
            std::printf(" %6.2fx", own->second / ours->second);
        std::printf("\n");
    }
    return 0;
}
