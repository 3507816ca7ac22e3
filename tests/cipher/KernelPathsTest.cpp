// Every kernel level against the well-kept libraries, in ECB, CBC and CFB,
// both ways: runs of blocks around the lane widths (4, 8, 16, 32 and their
// multiples) and sources of one to three chunks of 4096 bytes, cut as the
// file pass cuts them, and through the file pass itself. RC5 is checked at
// every round count. Each level the processor has is forced in turn; a
// level it lacks is skipped.
#include <gtest/gtest.h>

#include <crypto++/blowfish.h>
#include <crypto++/idea.h>
#include <crypto++/modes.h>
#include <crypto++/rc5.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ByteArray.h"
#include "cipher/blowfish/Blowfish.h"
#include "cipher/CpuLevel.h"
#include "cipher/idea/Idea.h"
#include "cipher/rc5/Rc5.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

const Bytes Key = {'k', 'e', 'r', 'n', 'e', 'l', ' ', 'p', 'a', 't', 'h', 's', ' ', 'k', 'e', 'y'};
const Bytes Iv = {'I', 'V', '-', 't', 'e', 'x', 't', '!'};

// The same bytes through Crypto++: ECB and CBC over the zero-padded data,
// CFB with full-block feedback over the data as it is.
template <class C>
Bytes Cryptopp(TCipherMode mode, bool encrypt, Bytes data, int rounds = 0) {
    if (mode != CFBMode) data.resize((data.size() + 7) / 8 * 8, 0);
    CryptoPP::AlgorithmParameters params = CryptoPP::MakeParameters(CryptoPP::Name::Rounds(), rounds, rounds != 0);
    if (mode != ECBMode) params(CryptoPP::Name::IV(), CryptoPP::ConstByteArrayParameter(Iv.data(), Iv.size()));
    std::unique_ptr<CryptoPP::SymmetricCipher> c;
    switch (mode) {
        case ECBMode:
            if (encrypt) c = std::make_unique<typename CryptoPP::ECB_Mode<C>::Encryption>();
            else c = std::make_unique<typename CryptoPP::ECB_Mode<C>::Decryption>();
            break;
        case CBCMode:
            if (encrypt) c = std::make_unique<typename CryptoPP::CBC_Mode<C>::Encryption>();
            else c = std::make_unique<typename CryptoPP::CBC_Mode<C>::Decryption>();
            break;
        case CFBMode:
            if (encrypt) c = std::make_unique<typename CryptoPP::CFB_Mode<C>::Encryption>();
            else c = std::make_unique<typename CryptoPP::CFB_Mode<C>::Decryption>();
            break;
    }
    c->SetKey(Key.data(), Key.size(), params);
    Bytes out(data.size());
    if (!data.empty()) c->ProcessData(out.data(), data.data(), data.size());
    return out;
}

// `data` through the component as byte arrays of at most 4096 bytes, the
// first with a fresh set-up and the rest continuing the stream, as a file
// pass takes its chunks.
Bytes RunChunks(TCrypto& c, TCipherMode mode, bool encrypt, const Bytes& data) {
    c.SetKey(AsKey(Key));
    c.SetIVector(AsKey(Iv));
    Bytes out;
    std::size_t p = 0;
    bool first = true;
    do {
        const std::size_t n = std::min(TCrypto::ChunkSize, data.size() - p);
        const Bytes piece = RunByteArray(c, Bytes(data.begin() + p, data.begin() + p + n), encrypt, !first, mode);
        out.insert(out.end(), piece.begin(), piece.end());
        first = false;
        p += n;
    } while (p < data.size());
    return out;
}

// Plain text in which a quarter of the 16-bit words are 0, the value that
// IDEA's multiplication treats apart.
Bytes Plain(std::size_t n, std::uint32_t seed) {
    Bytes b = RandomBytes(n, seed);
    for (std::size_t i = 0; i + 1 < n; i += 2)
        if (b[i] % 4 == 0) b[i] = b[i + 1] = 0;
    return b;
}

// Byte lengths (the empty source is the file pass's, tested below):
// runs of blocks on both sides of every lane width and of the
// batch sizes, a few with a short last segment, and sources of one to
// three chunks with the boundaries on either side.
std::vector<std::size_t> Lengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t blocks : {1,  3,  4,  5,  7,  8,  9,  15,  16,  17,  31,  32,  33,  47,  48,
                               49, 63, 64, 65, 95, 96, 97, 127, 128, 129, 255, 256, 257, 511, 512})
        lengths.push_back(8 * blocks);
    for (std::size_t n : {3, 8 * 33 + 3, 8 * 64 + 5, 4096 - 1, 4096 + 8, 8192 - 8, 8192, 8192 + 8, 12288, 12288 + 13})
        lengths.push_back(n);
    return lengths;
}

struct Subject {
    const char* name;
    std::function<std::unique_ptr<TCrypto>()> make;
    std::function<Bytes(TCipherMode, bool, const Bytes&)> oracle;
};

void PrintTo(const Subject& s, std::ostream* os) { *os << s.name; }

const Subject Subjects[] = {
    {"idea", [] { return std::make_unique<TIDEA>(); },
     [](TCipherMode m, bool e, const Bytes& d) { return Cryptopp<CryptoPP::IDEA>(m, e, d); }},
    {"blowfish", [] { return std::make_unique<TBlowFish>(); },
     [](TCipherMode m, bool e, const Bytes& d) { return Cryptopp<CryptoPP::Blowfish>(m, e, d); }},
    {"rc5", [] { return std::make_unique<TRC5>(); },
     [](TCipherMode m, bool e, const Bytes& d) { return Cryptopp<CryptoPP::RC5>(m, e, d, 8); }},
};

// Holds the kernels at one level for a test, and lets them go afterwards.
class AtLevel {
public:
    // False (and nothing forced) where the processor lacks the level.
    bool Force(TCpuLevel level) { return ForceCpuLevel(level); }
    ~AtLevel() { ForceCpuLevel(std::nullopt); }
};

std::string Skipped(TCpuLevel level) {
    return "this processor (or its operating system) lacks " + std::string(CpuLevelName(level)) +
           "; detected: " + std::string(CpuLevelName(DetectedCpuLevel()));
}

constexpr TCpuLevel Levels[] = {TCpuLevel::Portable, TCpuLevel::Avx2, TCpuLevel::Avx512};
constexpr TCipherMode Modes[] = {ECBMode, CBCMode, CFBMode};
const char* const ModeNames[] = {"ECB", "CBC", "CFB"};

class KernelPaths : public ::testing::TestWithParam<std::tuple<Subject, TCpuLevel>> {
protected:
    AtLevel level;
};

TEST_P(KernelPaths, EveryModeBothWaysAroundEveryBoundary) {
    const auto& [subject, cpu] = GetParam();
    if (!level.Force(cpu)) GTEST_SKIP() << Skipped(cpu);
    auto c = subject.make();
    for (const TCipherMode mode : Modes) {
        for (const std::size_t length : Lengths()) {
            SCOPED_TRACE(std::string(ModeNames[mode]) + ", " + std::to_string(length) + " bytes");
            const Bytes plain = Plain(length, static_cast<std::uint32_t>(length + 97 * mode));
            const Bytes cipher = subject.oracle(mode, true, plain);
            ASSERT_EQ(RunChunks(*c, mode, true, plain), cipher);
            Bytes expected = plain;
            if (mode != CFBMode) expected.resize(cipher.size(), 0);
            ASSERT_EQ(RunChunks(*c, mode, false, cipher), expected);
        }
    }
}

// The same through the file pass itself, for sources of none to three
// chunks.
TEST_P(KernelPaths, FilesOfNoneToThreeChunks) {
    const auto& [subject, cpu] = GetParam();
    if (!level.Force(cpu)) GTEST_SKIP() << Skipped(cpu);
    TempDir dir;
    auto c = subject.make();
    const auto run = [&](bool encrypt, TCipherMode mode, const std::string& in, const std::string& out) {
        c->SetInputType(SourceFile);
        c->SetCipherMode(mode);
        c->SetKey(AsKey(Key));
        c->SetIVector(AsKey(Iv));
        c->SetInputFilePath(in);
        c->SetOutputFilePath(out);
        encrypt ? c->Encrypt(false) : c->Decrypt(false);
        return ReadFile(out);
    };
    for (const TCipherMode mode : Modes) {
        for (const std::size_t length : {0, 4096, 8192 + 13, 12288}) {
            SCOPED_TRACE(std::string(ModeNames[mode]) + ", " + std::to_string(length) + " bytes");
            const Bytes plain = Plain(length, static_cast<std::uint32_t>(length + 7));
            WriteFile(dir / "plain", plain);
            const Bytes cipher = run(true, mode, dir / "plain", dir / "cipher");
            ASSERT_EQ(cipher, subject.oracle(mode, true, plain));
            Bytes expected = plain;
            if (mode != CFBMode) expected.resize(cipher.size(), 0);
            ASSERT_EQ(run(false, mode, dir / "cipher", dir / "back"), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, KernelPaths,
                         ::testing::Combine(::testing::ValuesIn(Subjects), ::testing::ValuesIn(Levels)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::string(CpuLevelName(std::get<1>(info.param)));
                         });

// RC5 at every round count on every level: the vector lanes, the four-way
// scalar path and the single blocks all take part in a run of 95 blocks
// (64 + 16 + 8 + 4 + 3). Crypto++ takes 1 round at least; the portable
// level, checked against it for the others, is the reference for 0.
class Rc5Rounds : public ::testing::TestWithParam<TCpuLevel> {
protected:
    AtLevel level;
};

TEST_P(Rc5Rounds, EveryRoundCountOnEveryPath) {
    if (!level.Force(GetParam())) GTEST_SKIP() << Skipped(GetParam());
    const Bytes plain = Plain(8 * 95, 5);
    for (unsigned rounds = 0; rounds < 256; ++rounds) {
        for (const TCipherMode mode : {ECBMode, CBCMode}) {
            SCOPED_TRACE(std::string(ModeNames[mode]) + ", rounds " + std::to_string(rounds));
            TRC5 c;
            c.SetRounds(static_cast<std::uint8_t>(rounds));
            Bytes expected;
            if (rounds == 0) {
                ForceCpuLevel(TCpuLevel::Portable);
                expected = RunChunks(c, mode, true, plain);
                ForceCpuLevel(GetParam());
            } else {
                expected = Cryptopp<CryptoPP::RC5>(mode, true, plain, static_cast<int>(rounds));
            }
            const Bytes cipher = RunChunks(c, mode, true, plain);
            ASSERT_EQ(cipher, expected);
            ASSERT_EQ(RunChunks(c, mode, false, cipher), plain);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Rc5Rounds, ::testing::ValuesIn(Levels),
                         [](const auto& info) { return std::string(CpuLevelName(info.param)); });

}  // namespace
}  // namespace morvane::test
