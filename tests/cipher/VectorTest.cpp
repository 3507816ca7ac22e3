// Published known-answer vectors, one data file per cipher, through the
// component's public interface: every line is checked as an encryption, as
// a decryption, and once more after re-keying the same instance.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ByteArray.h"
#include "cipher/blowfish/Blowfish.h"
#include "cipher/Registry.h"
#include "support/TempDir.h"
#include "support/Vectors.h"

namespace morvane::test {
namespace {

struct Cipher {
    const char* file;
    // A keyed-to-be component from the cipher list for one vector line (the line may set rounds).
    std::function<std::unique_ptr<TCrypto>(const Vector&)> make;
    // Lines whose key the component does not take; none when empty.
    std::function<bool(const Vector&)> skip = {};
};

const Cipher Ciphers[] = {
    {"des.jsonl", [](const Vector&) { return FindCipher("des")->Make(DefaultRounds); }},
    {"idea.jsonl", [](const Vector&) { return FindCipher("idea")->Make(DefaultRounds); }},
    // The set_key lines of 1 to 7 bytes check a key schedule the component
    // never runs on such keys: it refuses them.
    {"blowfish.jsonl", [](const Vector&) { return FindCipher("blowfish")->Make(DefaultRounds); },
     [](const Vector& v) {
         const auto n = v["key_hex"].size() / 2;
         return n < TBlowFish::MinKeyLength || n > TBlowFish::MaxKeyLength;
     }},
    {"rc5.jsonl",
     [](const Vector& v) { return FindCipher("rc5")->Make(static_cast<std::uint8_t>(std::stoi(v["rounds"]))); }},
};

Bytes RunBlocks(TCrypto& c, const Bytes& key, const Bytes& in, bool encrypt) {
    c.SetKey(AsKey(key));
    return RunByteArray(c, in, encrypt);
}

class KnownAnswers : public ::testing::TestWithParam<Cipher> {};

TEST_P(KnownAnswers, EncryptDecryptAndRekey) {
    const auto vectors = LoadVectors(GetParam().file);
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        if (v["mode"] != "ecb" || (GetParam().skip && GetParam().skip(v))) continue;
        SCOPED_TRACE(std::string(GetParam().file) + " line " + std::to_string(v.line));
        const Bytes key = FromHex(v["key_hex"]), plain = FromHex(v["plain_hex"]), cipher = FromHex(v["cipher_hex"]);
        auto c = GetParam().make(v);
        EXPECT_EQ(ToHex(RunBlocks(*c, key, plain, true)), v["cipher_hex"]);
        EXPECT_EQ(ToHex(RunBlocks(*c, key, cipher, false)), v["plain_hex"]);
        RunBlocks(*c, Bytes(key.size(), 0x5a), plain, true);
        EXPECT_EQ(ToHex(RunBlocks(*c, key, plain, true)), v["cipher_hex"]) << "after re-keying";
    }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, KnownAnswers, ::testing::ValuesIn(Ciphers), [](const auto& info) {
    return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
});

}  // namespace
}  // namespace morvane::test
