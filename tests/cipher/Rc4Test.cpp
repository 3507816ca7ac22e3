// TRC4: the published key streams at their offsets, a cross-check against
// OpenSSL's RC4, and the file pass as one stream over the whole content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#define OPENSSL_SUPPRESS_DEPRECATED  // RC4_set_key/RC4 is the plainest oracle
#include <openssl/rc4.h>

#include "ByteArray.h"
#include "Levels.h"
#include "cipher/CpuLevel.h"
#include "cipher/rc4/Rc4.h"
#include "support/TempDir.h"
#include "support/Vectors.h"

namespace morvane::test {
namespace {

Bytes OpenSslRc4(const Bytes& key, const Bytes& data) {
    RC4_KEY k;
    RC4_set_key(&k, static_cast<int>(key.size()), key.data());
    Bytes out(data.size());
    if (!data.empty()) RC4(&k, data.size(), data.data(), out.data());
    return out;
}

// Feeds `data` to one component as successive byte arrays of `piece` bytes
// (at most 4096); the first call sets up the key unless `keepSetup`.
Bytes RunPieces(TRC4& c, const Bytes& data, std::size_t piece, bool encrypt = true, bool keepSetup = false) {
    Bytes out(data.size());
    c.SetInputType(SourceByteArray);
    std::size_t p = 0;
    do {
        const std::size_t n = std::min(piece, data.size() - p);
        c.InputPointer = data.data() + p;
        c.OutputPointer = out.data() + p;
        c.SetInputLength(static_cast<std::uint16_t>(n));
        encrypt ? c.Encrypt(keepSetup) : c.Decrypt(keepSetup);
        EXPECT_EQ(c.InputLength(), n) << "the output is as long as the input";
        keepSetup = true;
        p += n;
    } while (p < data.size());
    return out;
}

TEST(Rc4, PublishedKeyStreamsAtTheirOffsets) {
    const auto vectors = LoadVectors("rc4.jsonl");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        SCOPED_TRACE("rc4.jsonl line " + std::to_string(v.line));
        const Bytes key = FromHex(v["key_hex"]), plain = FromHex(v["plain_hex"]);
        const std::size_t offset = std::stoul(v["offset"]);
        for (const bool encrypt : {true, false}) {
            TRC4 c;
            c.SetKey(AsKey(key));
            // The stream up to the offset goes by in whole chunks, then the vector.
            Bytes skipped(offset + plain.size());
            std::copy(plain.begin(), plain.end(), skipped.begin() + static_cast<std::ptrdiff_t>(offset));
            const Bytes out = RunPieces(c, skipped, TCrypto::ChunkSize, encrypt);
            EXPECT_EQ(ToHex(Bytes(out.begin() + static_cast<std::ptrdiff_t>(offset), out.end())), v["cipher_hex"]);
        }
    }
}

// Random keys of every length, the borders first, over random data cut into
// random pieces: the pieces must not show in the stream. At every level the
// processor has: the portable one keeps the plain loop, the others take the
// assembly one where there is one.
class Rc4Level : public LevelTest {};

TEST_P(Rc4Level, AgreesWithOpenSslOnRandomKeysAndPieces) {
    std::mt19937 gen(4);
    for (int i = 0; i < 1500; ++i) {
        const std::size_t keyLength = i < 2 ? (i == 0 ? 1 : 255) : 1 + gen() % 255;
        const Bytes key = RandomBytes(keyLength, gen());
        const Bytes data = RandomBytes(gen() % 9000, gen());
        const std::size_t piece = 1 + gen() % TCrypto::ChunkSize;
        TRC4 c;
        c.SetKey(AsKey(key));
        ASSERT_EQ(RunPieces(c, data, piece), OpenSslRc4(key, data))
            << "key length " << keyLength << ", piece " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Rc4Level, ::testing::ValuesIn(CpuLevels), LevelName);

TEST(Rc4, CipherModeAndIVectorChangeNothing) {
    const Bytes data = RandomBytes(100, 7);
    TRC4 ecb;
    ecb.SetKey("secret");
    const Bytes expected = RunPieces(ecb, data, 100);
    for (const TCipherMode mode : {CBCMode, CFBMode}) {
        for (const std::string_view iv : {"", "abc", "0123456789abcdef"}) {
            TRC4 c;
            c.SetKey("secret");
            c.SetCipherMode(mode);
            c.SetIVector(iv);
            EXPECT_EQ(RunPieces(c, data, 100), expected);
            EXPECT_EQ(c.IVector(), iv) << "no random IVector is made for a stream cipher";
        }
    }
}

TEST(Rc4, KeepSetupContinuesTheStreamAndFalseRestartsIt) {
    const Bytes key = {'k', 'e', 'y'};
    const Bytes data = RandomBytes(300, 3);
    const Bytes whole = OpenSslRc4(key, data);
    const Bytes first(data.begin(), data.begin() + 100), rest(data.begin() + 100, data.end());
    TRC4 c;
    c.SetKey(AsKey(key));
    EXPECT_EQ(RunPieces(c, first, 100), Bytes(whole.begin(), whole.begin() + 100));
    EXPECT_EQ(RunPieces(c, rest, 100, true, true), Bytes(whole.begin() + 100, whole.end()));
    EXPECT_EQ(RunPieces(c, first, 100), Bytes(whole.begin(), whole.begin() + 100));
}

TEST(Rc4, RefusesToRunUnkeyed) {
    TRC4 fresh;
    const Bytes data = RandomBytes(16);
    EXPECT_THROW(RunPieces(fresh, data, 16, true, true), ECryptoError) << "the zero state would copy the plain text";

    TRC4 c;
    c.SetKey("abc");
    RunPieces(c, data, 16);
    c.SetKey("");
    EXPECT_THROW(RunPieces(c, data, 16), ECryptoError);
    EXPECT_THROW(RunPieces(c, data, 16, true, true), ECryptoError) << "a failed set-up leaves no usable key";
}

class Rc4File : public ::testing::TestWithParam<std::size_t> {
protected:
    TempDir dir;
    std::string source = dir / "plain text.bin", encrypted = dir / "cipher.bin", decrypted = dir / "back.bin";
};

// The file pass is RC4 over the whole content in one piece; a length that
// is a multiple of 4096 ends with an empty chunk that leaves the state as
// it was, so the stream goes on exactly where the file ended.
TEST_P(Rc4File, IsOneStreamOverTheWholeFile) {
    const Bytes key = {'p', 'a', 's', 's'};
    const Bytes data = RandomBytes(GetParam(), 11);
    WriteFile(source, data);
    const Bytes tail = RandomBytes(50, 12);
    Bytes all = data;
    all.insert(all.end(), tail.begin(), tail.end());
    const Bytes stream = OpenSslRc4(key, all);

    TRC4 c;
    c.SetKey(AsKey(key));
    c.SetInputFilePath(source);
    c.SetOutputFilePath(encrypted);
    c.Encrypt(false);
    EXPECT_EQ(ReadFile(encrypted), Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(data.size())));
    EXPECT_EQ(RunPieces(c, tail, tail.size(), true, true),
              Bytes(stream.begin() + static_cast<std::ptrdiff_t>(data.size()), stream.end()));

    c.SetInputType(SourceFile);
    c.SetInputFilePath(encrypted);
    c.SetOutputFilePath(decrypted);
    c.Decrypt(false);
    EXPECT_EQ(ReadFile(decrypted), data);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Rc4File, ::testing::Values(0, 1, 4095, 4096, 4097, 8192, 100000));

TEST(Rc4FileErrors, EmptyKeyCreatesNoOutputAndKeepsAnExistingOne) {
    TempDir dir;
    const std::string source = dir / "plain.bin";
    WriteFile(source, RandomBytes(10));
    for (const bool existing : {false, true}) {
        const std::string output = dir / (existing ? "existing.bin" : "new.bin");
        if (existing) WriteFile(output, {1, 2, 3});
        TRC4 c;
        c.SetInputFilePath(source);
        c.SetOutputFilePath(output);
        try {
            c.Encrypt(false);
            ADD_FAILURE() << "an empty key was accepted";
        } catch (const ECryptoError& e) {
            EXPECT_STREQ(e.what(), "RC4 needs a password of at least one character");
        }
        if (existing) EXPECT_EQ(ReadFile(output), (Bytes{1, 2, 3}));
        else EXPECT_FALSE(std::filesystem::exists(output));
    }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"existing.bin", "plain.bin"}));
}

}  // namespace
}  // namespace morvane::test
