// What the verdict on a decrypted output costs: a decryption of a file at
// full speed (every core, the output handed to a sink that keeps nothing),
// once through the cipher alone and once through the file job, which feeds
// the judge as the pass writes and asks libmagic at the end; the judge's
// own throughput in memory; and identify on a 1 GiB file on one core.
//   build/bench/morvane_bench --benchmark_filter=Verdict
#include <benchmark/benchmark.h>

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job/FileJob.h"
#include "job/Identify.h"
#include "job/Refusals.h"
#include "xor/XorFileCipher.h"

namespace {

using namespace morvane;

constexpr std::uint64_t FileSize = std::uint64_t{256} << 20;
const std::string Password = "Morvane benchmark password";

// Text, so that the judge sees what a right decryption gives.
std::vector<std::uint8_t> Text(std::size_t size) {
    static const std::string words[] = {"the ", "minutes ",   "of ",      "meeting ", "were ",  "read ",
                                        "and ", "approved. ", "Morvane ", "keeps ",   "plain ", "text\n"};
    std::vector<std::uint8_t> text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; i = i * 7 + 3) {
        const std::string& w = words[i % std::size(words)];
        text.insert(text.end(), w.begin(), w.end());
    }
    text.resize(size);
    return text;
}

class TBenchDir {
public:
    TBenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TBenchDir() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

TBenchDir& Dir() {
    static TBenchDir dir;
    return dir;
}

TJobSettings Settings(TCipherMode mode) {
    TJobSettings s;
    s.Key = Password;
    s.Mode = mode;
    if (mode != ECBMode) s.IVector = "vector!!";
    s.Level = slLow;
    s.ReadOnlySource = true;
    return s;
}

// The file encrypted with `cipher` in `mode`, made once.
std::string Encrypted(const TCipherInfo& cipher, TCipherMode mode) {
    const std::string path = Dir() / (std::string(cipher.Name) + std::to_string(mode));
    if (std::filesystem::exists(path)) return path;
    const std::string plain = Dir() / "plain";
    if (!std::filesystem::exists(plain)) {
        const auto text = Text(FileSize);
        std::ofstream(plain, std::ios::binary)
            .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));
    }
    TFileJob(cipher, true, plain, path, Settings(mode)).Run();
    return path;
}

void Discard(const std::uint8_t*, std::size_t) {}

// The decryption alone: the component's file pass into a sink.
void BM_Verdict_DecryptAlone(benchmark::State& state, const char* name, TCipherMode mode) {
    const TCipherInfo& cipher = *FindCipher(name);
    const std::string source = Encrypted(cipher, mode);
    for (auto _ : state) {
        if (cipher.Kind == TCipherKind::XorFile) {
            TRefusals refusals;
            TCrypt crypt(refusals);
            crypt.SetKeyValidation(false);
            crypt.ReadOnlySource = true;
            crypt.SetPassword(Password);
            crypt.SetInputFile(source);
            crypt.OutputSink = Discard;
            crypt.CryptFile();
            continue;
        }
        const auto c = cipher.Make(DefaultRounds);
        c->SetInputType(SourceFile);
        c->SetInputFilePath(source);
        c->SetKey(Password);
        c->SetCipherMode(mode);
        c->SetIVector("vector!!");
        c->ReadOnlySource = true;
        c->OutputSink = Discard;
        c->Decrypt(false);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}

// The same decryption through the file job, judged.
void BM_Verdict_DecryptJudged(benchmark::State& state, const char* name, TCipherMode mode) {
    const TCipherInfo& cipher = *FindCipher(name);
    const std::string source = Encrypted(cipher, mode);
    for (auto _ : state) {
        TFileJob job(cipher, false, source, {}, Settings(mode));
        job.OutputSink = Discard;
        job.Run();
        if (!job.Verdict()->Plausible()) state.SkipWithError("the right decryption was not plausible");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}

#define VERDICT_PAIR(label, cipher, mode)                                                                          \
    BENCHMARK_CAPTURE(BM_Verdict_DecryptAlone, label, cipher, mode)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE(BM_Verdict_DecryptJudged, label, cipher, mode)->Unit(benchmark::kMillisecond)->UseRealTime()

VERDICT_PAIR(des_ecb, "des", ECBMode);
VERDICT_PAIR(idea_ecb, "idea", ECBMode);
VERDICT_PAIR(blowfish_cbc, "blowfish", CBCMode);
VERDICT_PAIR(rc5_cfb, "rc5", CFBMode);
VERDICT_PAIR(rc4, "rc4", ECBMode);
VERDICT_PAIR(xor_low, "xor", ECBMode);

// The judge alone in memory, on one thread, over 64 MiB in 4 MiB pieces.
void BM_Verdict_JudgeAdd(benchmark::State& state, TOutputLayout layout) {
    const auto text = Text(std::size_t{4} << 20);
    for (auto _ : state) {
        TOutputJudge judge(layout, TLibMagic::Process());
        for (int i = 0; i < 16; ++i) judge.Add(text.data(), text.size());
        benchmark::DoNotOptimize(judge.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (std::int64_t{64} << 20));
}
BENCHMARK_CAPTURE(BM_Verdict_JudgeAdd, bytes, TOutputLayout::Bytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Verdict_JudgeAdd, blocks, TOutputLayout::Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Verdict_JudgeAdd, chained, TOutputLayout::Chained)->Unit(benchmark::kMillisecond);

// The fixed cost at the end: the statistic, the first block, libmagic.
void BM_Verdict_Verdict(benchmark::State& state) {
    const auto text = Text(std::size_t{1} << 20);
    for (auto _ : state) {
        TOutputJudge judge(TOutputLayout::Chained, TLibMagic::Process());
        judge.Add(text.data(), TOutputJudge::HeadSize);
        benchmark::DoNotOptimize(judge.Verdict());
    }
}
BENCHMARK(BM_Verdict_Verdict)->Unit(benchmark::kMillisecond);

// identify on a 1 GiB file (its first MiB encrypted with RC5 at 20 rounds
// in CBC, the rest a hole), the process on one core.
void BM_Verdict_Identify1GiB(benchmark::State& state) {
    const std::string path = Dir() / "identify";
    if (!std::filesystem::exists(path)) {
        const auto text = Text(std::size_t{1} << 20);
        std::ofstream(Dir() / "head", std::ios::binary)
            .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));
        TJobSettings s = Settings(CBCMode);
        s.Rounds = 20;
        TFileJob(*FindCipher("rc5"), true, Dir() / "head", path, s).Run();
        std::filesystem::resize_file(path, std::uint64_t{1} << 30);
    }
    cpu_set_t one, all;
    ::sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ::sched_setaffinity(0, sizeof one, &one);
    for (auto _ : state) {
        const auto found = Identify(path, Password, {});
        if (found.Plausible.size() != 1) state.SkipWithError("identify did not find the one candidate");
    }
    ::sched_setaffinity(0, sizeof all, &all);
}
BENCHMARK(BM_Verdict_Identify1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
