// Every cipher of the cipher list at every kernel level against a
// well-kept library, in ECB, CBC and CFB, both ways: runs of blocks around
// the lane widths (4, 8, 16, 32 and their multiples) and sources of one to
// three chunks of 4096 bytes, cut as the file pass cuts them; and through
// the file pass itself, with sources longer than the pipeline's segments,
// so that every kernel also gets runs of many batches with odd ends. RC5
// is checked at every round count, IDEA under keys with subkeys of 0. Each
// level the processor has is forced in turn; a level it lacks is skipped.
#include <gtest/gtest.h>

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/arc4.h>
#include <crypto++/blowfish.h>
#include <crypto++/des.h>
#include <crypto++/idea.h>
#include <crypto++/modes.h>
#include <crypto++/rc5.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ByteArray.h"
#include "Components.h"
#include "Levels.h"
#include "cipher/CpuLevel.h"
#include "cipher/Registry.h"
#include "cipher/idea/Idea.h"
#include "cipher/rc5/Rc5.h"
#include "platform/rtl/FilePipeline.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

const Bytes Key = {'k', 'e', 'r', 'n', 'e', 'l', ' ', 'p', 'a', 't', 'h', 's', ' ', 'k', 'e', 'y'};
const Bytes Iv = {'I', 'V', '-', 't', 'e', 'x', 't', '!'};

// The same bytes through Crypto++: ECB and CBC over the zero-padded data,
// CFB with full-block feedback over the data as it is, under the first
// keyLength bytes of `key` (as many as the component takes).
template <class C>
Bytes Cryptopp(TCipherMode mode, bool encrypt, Bytes data, std::size_t keyLength, int rounds = 0,
               const Bytes& key = Key) {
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
    c->SetKey(key.data(), keyLength, params);
    Bytes out(data.size());
    if (!data.empty()) c->ProcessData(out.data(), data.data(), data.size());
    return out;
}

Bytes CryptoppRc4(Bytes data) {
    CryptoPP::Weak::ARC4 c(Key.data(), Key.size());
    c.ProcessString(data.data(), data.size());
    return data;
}

// `data` through the component as byte arrays of at most 4096 bytes, the
// first with a fresh set-up and the rest continuing the stream, as a file
// pass takes its chunks.
Bytes RunChunks(TCrypto& c, TCipherMode mode, bool encrypt, const Bytes& data, const Bytes& key = Key) {
    c.SetKey(AsKey(key));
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

using Oracle = std::function<Bytes(TCipherMode, bool encrypt, const Bytes&)>;

// The library that checks each cipher of the list: one it gains fails here
// until it is given one.
Oracle OracleFor(const TCipherInfo& cipher) {
    const std::size_t key = cipher.UsedKey != 0 ? std::min(cipher.UsedKey, Key.size()) : Key.size();
    const std::string_view name = cipher.Name;
    if (name == "des")
        return [key](TCipherMode m, bool e, const Bytes& d) { return Cryptopp<CryptoPP::DES>(m, e, d, key); };
    if (name == "idea")
        return [key](TCipherMode m, bool e, const Bytes& d) { return Cryptopp<CryptoPP::IDEA>(m, e, d, key); };
    if (name == "blowfish")
        return [key](TCipherMode m, bool e, const Bytes& d) { return Cryptopp<CryptoPP::Blowfish>(m, e, d, key); };
    if (name == "rc5")
        return [key](TCipherMode m, bool e, const Bytes& d) {
            return Cryptopp<CryptoPP::RC5>(m, e, d, key, DefaultRounds);
        };
    if (name == "rc4") return [](TCipherMode, bool, const Bytes& d) { return CryptoppRc4(d); };
    return nullptr;
}

constexpr auto& Levels = CpuLevels;
const char* const ModeNames[] = {"ECB", "CBC", "CFB"};

class KernelPaths : public ::testing::TestWithParam<std::tuple<Component, TCpuLevel>> {
protected:
    void SetUp() override {
        const auto& [component, cpu] = GetParam();
        const TCipherInfo* const info = component.info;
        oracle = OracleFor(*info);
        ASSERT_TRUE(oracle) << "no library checks " << info->Name << ": give it one in OracleFor";
        if (!level.Force(cpu)) GTEST_SKIP() << Skipped(cpu);
        cipher = info->Make(DefaultRounds);
    }

    // A stream cipher has no modes: its one pass is run as ECB.
    std::vector<TCipherMode> Modes() const {
        if (std::get<0>(GetParam()).info->Kind != TCipherKind::Block) return {ECBMode};
        return {ECBMode, CBCMode, CFBMode};
    }

    // The plain text back from a decryption: block ciphers in ECB and CBC
    // leave the padding of the last block.
    static Bytes Padded(Bytes plain, TCipherMode mode, const Bytes& cipher) {
        if (mode != CFBMode) plain.resize(cipher.size(), 0);
        return plain;
    }

    // A file pass from `in` to `out` on `threads` threads; the output.
    Bytes Pass(bool encrypt, TCipherMode mode, const std::string& in, const std::string& out, unsigned threads) {
        cipher->SetInputType(SourceFile);
        cipher->SetCipherMode(mode);
        cipher->SetKey(AsKey(Key));
        cipher->SetIVector(AsKey(Iv));
        cipher->SetInputFilePath(in);
        cipher->SetOutputFilePath(out);
        cipher->Threads = threads;
        encrypt ? cipher->Encrypt(false) : cipher->Decrypt(false);
        return ReadFile(out);
    }

    AtLevel level;
    Oracle oracle;
    std::unique_ptr<TCrypto> cipher;
};

TEST_P(KernelPaths, EveryModeBothWaysAroundEveryBoundary) {
    for (const TCipherMode mode : Modes()) {
        for (const std::size_t length : Lengths()) {
            SCOPED_TRACE(std::string(ModeNames[mode]) + ", " + std::to_string(length) + " bytes");
            const Bytes plain = Plain(length, static_cast<std::uint32_t>(length + 97 * mode));
            const Bytes encrypted = oracle(mode, true, plain);
            ASSERT_EQ(RunChunks(*cipher, mode, true, plain), encrypted);
            ASSERT_EQ(RunChunks(*cipher, mode, false, encrypted), Padded(plain, mode, encrypted));
        }
    }
}

// The same through the file pass itself, for sources of none to three
// chunks.
TEST_P(KernelPaths, FilesOfNoneToThreeChunks) {
    TempDir dir;
    for (const TCipherMode mode : Modes()) {
        for (const std::size_t length : {0, 4096, 8192 + 13, 12288}) {
            SCOPED_TRACE(std::string(ModeNames[mode]) + ", " + std::to_string(length) + " bytes");
            const Bytes plain = Plain(length, static_cast<std::uint32_t>(length + 7));
            WriteFile(dir / "plain", plain);
            const Bytes encrypted = Pass(true, mode, dir / "plain", dir / "cipher", 0);
            ASSERT_EQ(encrypted, oracle(mode, true, plain));
            ASSERT_EQ(Pass(false, mode, dir / "cipher", dir / "back", 0), Padded(plain, mode, encrypted));
        }
    }
}

// Sources longer than one of the pipeline's segments, whose pieces hand a
// kernel up to 128 KiB (16,384 blocks) a call: every kernel then runs
// whole pieces of many batches and an odd end (269 blocks and 5 bytes in a
// second segment), and on three threads that segment is another thread's,
// its chaining block read from the source. (A source of one segment runs
// on the calling thread alone.)
TEST_P(KernelPaths, FilesLongerThanThePipelineSegments) {
    TempDir dir;
    constexpr std::size_t Length = TFilePipeline::DefaultBufferSize + 8 * 269 + 5;
    const Bytes plain = Plain(Length, 11);
    WriteFile(dir / "plain", plain);
    for (const TCipherMode mode : Modes()) {
        const Bytes encrypted = oracle(mode, true, plain);
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(std::string(ModeNames[mode]) + ", " + std::to_string(threads) + " threads");
            ASSERT_EQ(Pass(true, mode, dir / "plain", dir / "cipher", threads), encrypted);
            ASSERT_EQ(Pass(false, mode, dir / "cipher", dir / "back", threads), Padded(plain, mode, encrypted));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, KernelPaths,
                         ::testing::Combine(::testing::ValuesIn(Components()), ::testing::ValuesIn(Levels)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).info->Name) + "_" +
                                    std::string(CpuLevelName(std::get<1>(info.param)));
                         });

// RC5 at every round count on every level: a run of 511 blocks gives every
// group the kernels form (up to 16 vectors of 16 blocks, which AVX-512
// encryption takes from 13 rounds on, and the halves down to one vector),
// the narrower levels' vectors, the four-way scalar path and the single
// blocks. Crypto++ takes 1 round at least; the portable level, checked
// against it for the others, is the reference for 0.
class Rc5Rounds : public ::testing::TestWithParam<TCpuLevel> {
protected:
    AtLevel level;
};

TEST_P(Rc5Rounds, EveryRoundCountOnEveryPath) {
    if (!level.Force(GetParam())) GTEST_SKIP() << Skipped(GetParam());
    const Bytes plain = Plain(8 * 511, 5);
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
                expected = Cryptopp<CryptoPP::RC5>(mode, true, plain, Key.size(), static_cast<int>(rounds));
            }
            const Bytes cipher = RunChunks(c, mode, true, plain);
            ASSERT_EQ(cipher, expected);
            ASSERT_EQ(RunChunks(c, mode, false, cipher), plain);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Rc5Rounds, ::testing::ValuesIn(Levels), LevelName);

// IDEA under keys whose subkeys are partly or wholly 0, the factor its
// multiplication treats apart (the plain text has 0 words too), on every
// level: a short password is zero-filled, so such keys are common. One
// chunk of 511 blocks gives every group of the kernels and their ends; the
// chunks of 512 after it the widest groups whole.
class IdeaZeroSubkeys : public ::testing::TestWithParam<TCpuLevel> {
protected:
    AtLevel level;
};

TEST_P(IdeaZeroSubkeys, AgreeWithCryptoppOnEveryPath) {
    if (!level.Force(GetParam())) GTEST_SKIP() << Skipped(GetParam());
    const Bytes keys[] = {
        Bytes(16, 0),                                            // every subkey 0
        {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // the password "abc"
        {0, 0, 'k', 'e', 'y', 0, 0, 0, 'w', 'i', 't', 'h', 0, 0, 'z', 0},
    };
    for (const std::size_t length : {8 * 511, 8 * 511 + 3 * 4096 + 8 * 5}) {
        const Bytes plain = Plain(length, static_cast<std::uint32_t>(length));
        for (const Bytes& key : keys) {
            SCOPED_TRACE("key " + ToHex(key) + ", " + std::to_string(length) + " bytes");
            TIDEA c;
            const Bytes cipher = RunChunks(c, ECBMode, true, plain, key);
            ASSERT_EQ(cipher, Cryptopp<CryptoPP::IDEA>(ECBMode, true, plain, key.size(), 0, key));
            ASSERT_EQ(RunChunks(c, ECBMode, false, cipher, key), plain);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, IdeaZeroSubkeys, ::testing::ValuesIn(Levels),
                         [](const auto& info) { return std::string(CpuLevelName(info.param)); });

}  // namespace
}  // namespace morvane::test
