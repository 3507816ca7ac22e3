// TCrypt: the key stream in memory at each security level and kernel level
// (the portable kernel is the serial one of before the vector kernels),
// beside the generator stepped one value at a time, and from positions
// reached directly on several threads; and whole files at slHigh beside
// plain copies of the same file, so the figure shows what the cipher adds
// to the I/O.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/CpuLevel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"
#include "xor/KeyStream.h"
#include "xor/XorFileCipher.h"

namespace {

using namespace morvane;

constexpr std::size_t BufferSize = 4 << 20;  // 4 MiB in memory
constexpr std::size_t FileSize = 64 << 20;   // 64 MiB on disk
constexpr std::size_t Chunk = 4096;
const std::string Password = "Morvane benchmark password";

void SetBytes(benchmark::State& state, std::size_t perIteration) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(perIteration));
}

// Args: security level, CPU level, bytes per Apply (4096, the component's
// reads, or the whole buffer, as a pipeline buffer goes).
void BM_Xor_KeyStream(benchmark::State& state) {
    const auto level = static_cast<TSecurityLevel>(state.range(0));
    if (!ForceCpuLevel(static_cast<TCpuLevel>(state.range(1)))) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    const auto chunk = static_cast<std::size_t>(state.range(2));
    std::vector<std::uint8_t> data(BufferSize, 0x5a);
    for (auto _ : state) {
        TXorKeyStream stream(Password, level);
        for (std::size_t p = 0; p < data.size(); p += chunk) stream.Apply(data.data() + p, chunk);
        benchmark::DoNotOptimize(data.data());
    }
    ForceCpuLevel(std::nullopt);
    SetBytes(state, data.size());
}
BENCHMARK(BM_Xor_KeyStream)
    ->ArgNames({"level", "cpu", "chunk"})
    ->ArgsProduct({{slLow, slMedium, slHigh},
                   {int(TCpuLevel::Portable), int(TCpuLevel::Avx2), int(TCpuLevel::Avx512)},
                   {int(Chunk), int(BufferSize)}})
    ->Unit(benchmark::kMillisecond);

// The vector kernels move their states by whole turns of the password, so
// its length decides how many of them serve: args CPU level and password
// length (26 is the one above; 33 and 52 leave the most unused), 256 KiB
// through Apply at once, the stream made once.
void BM_Xor_KeyStream_Length(benchmark::State& state) {
    if (!ForceCpuLevel(static_cast<TCpuLevel>(state.range(0)))) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    TXorKeyStream stream(std::string(static_cast<std::size_t>(state.range(1)), 'p'), slHigh);
    std::vector<std::uint8_t> data(256 << 10, 0x5a);
    for (auto _ : state) {
        stream.Apply(data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    ForceCpuLevel(std::nullopt);
    SetBytes(state, data.size());
}
BENCHMARK(BM_Xor_KeyStream_Length)
    ->ArgNames({"cpu", "length"})
    ->ArgsProduct({{int(TCpuLevel::Portable), int(TCpuLevel::Avx2), int(TCpuLevel::Avx512)}, {1, 26, 33, 52, 64}})
    ->Unit(benchmark::kMicrosecond);

// ApplyAt on one segment of a shared buffer per thread, as a parallel pass
// calls it: one const stream for all, each thread at its own offset.
void BM_Xor_KeyStream_At(benchmark::State& state) {
    static const TXorKeyStream stream(Password, slHigh);
    static std::vector<std::uint8_t> data(BufferSize, 0x5a);
    const std::size_t segment = data.size() / static_cast<std::size_t>(state.threads());
    const std::size_t offset = segment * static_cast<std::size_t>(state.thread_index());
    for (auto _ : state) {
        stream.ApplyAt(offset, data.data() + offset, segment);
        benchmark::DoNotOptimize(data.data());
    }
    SetBytes(state, segment);
}
BENCHMARK(BM_Xor_KeyStream_At)->ThreadRange(1, 16)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The peer: slHigh with one generator step per skipped value.
void BM_Xor_StepByStep_High(benchmark::State& state) {
    std::vector<std::uint8_t> data(BufferSize / 16, 0x5a);
    for (auto _ : state) {
        TRandom generator(SeedFromPassword(Password));
        std::uint32_t r = generator.Random(256);
        std::size_t k = 0;
        for (auto& b : data) {
            b ^= static_cast<std::uint8_t>(r);
            if (++k == Password.size()) k = 0;
            for (unsigned j = 0; j < static_cast<std::uint8_t>(Password[k]); ++j) r = generator.Random(256);
        }
        benchmark::DoNotOptimize(data.data());
    }
    SetBytes(state, data.size());
}
BENCHMARK(BM_Xor_StepByStep_High)->Unit(benchmark::kMillisecond);

// ---- Whole files -------------------------------------------------------------

class NoDialogs final : public IDialogs {
public:
    void ShowError(const std::string& message) override { throw std::runtime_error(message); }
    std::string InputBox(const std::string&, const std::string&, const std::string&, bool) override {
        throw std::runtime_error("no input box in a benchmark");
    }
};

// A folder holding one 64 MiB source file, under TMPDIR or /var/tmp (on disk,
// not in memory), removed at the end.
class BenchFolder {
public:
    BenchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/var/tmp") + "/morvane-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::vector<char> data(FileSize);
        std::mt19937 gen(1);
        for (auto& c : data) c = static_cast<char>(gen());
        std::ofstream(Source(), std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Source() const { return path_ + "/source.bin"; }
    std::string Output() const { return path_ + "/output.bin"; }

private:
    std::string path_;
};

const BenchFolder& Folder() {
    static const BenchFolder folder;
    return folder;
}

void BM_Xor_File_High(benchmark::State& state) {
    NoDialogs dialogs;
    TCrypt crypt(dialogs);
    crypt.SetKeyValidation(false);
    crypt.SetPassword(Password);
    crypt.SetInputFile(Folder().Source());
    crypt.SetOutputFile(Folder().Output());
    crypt.SetSecurityLevel(slHigh);
    for (auto _ : state) {
        if (!crypt.CryptFile()) state.SkipWithError("CryptFile refused");
    }
    SetBytes(state, FileSize);
}
BENCHMARK(BM_Xor_File_High)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same reads, writes and final flush and rename, with no cipher.
void BM_Copy_File_SameIo(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(Chunk);
    for (auto _ : state) {
        TUntypedFile source;
        source.Reset(Folder().Source());
        TSafeOutput output(Folder().Output());
        for (std::size_t n; (n = source.BlockRead(buffer.data(), buffer.size())) > 0;) output.Write(buffer.data(), n);
        source.Close();
        output.Commit();
    }
    SetBytes(state, FileSize);
}
BENCHMARK(BM_Copy_File_SameIo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: what cp does (the kernel copies, nothing is flushed).
void BM_Copy_File_Plain(benchmark::State& state) {
    for (auto _ : state)
        std::filesystem::copy_file(Folder().Source(), Folder().Output(),
                                   std::filesystem::copy_options::overwrite_existing);
    SetBytes(state, FileSize);
}
BENCHMARK(BM_Copy_File_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
