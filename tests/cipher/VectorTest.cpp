// Published known-answer vectors for every component of the cipher list,
// one data file each (tests/vectors/NAME.jsonl), through the component's
// public interface: every line is checked as an encryption, as a
// decryption, and once more after re-keying the same instance. A block
// cipher takes its ECB lines, RC4 its key stream from offset 0 (the later
// offsets are Rc4Test's); the XOR cipher has no published vectors. A
// cipher the list gains fails here until its vectors are in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteArray.h"
#include "Components.h"
#include "cipher/Registry.h"
#include "support/TempDir.h"
#include "support/Vectors.h"

namespace morvane::test {
namespace {

bool Applies(const TCipherInfo& cipher, const Vector& v) {
    return cipher.Kind == TCipherKind::Block ? v["mode"] == "ecb" : v["offset"] == "0";
}

Bytes RunBlocks(TCrypto& c, const Bytes& key, const Bytes& in, bool encrypt) {
    c.SetKey(AsKey(key));
    return RunByteArray(c, in, encrypt);
}

class KnownAnswers : public ::testing::TestWithParam<Component> {};

TEST_P(KnownAnswers, EncryptDecryptAndRekey) {
    const TCipherInfo& cipher = *GetParam().info;
    const std::string file = std::string(cipher.Name) + ".jsonl";
    const auto vectors = LoadVectors(file);
    std::size_t checked = 0;
    for (const auto& v : vectors) {
        if (!Applies(cipher, v)) continue;
        SCOPED_TRACE(file + " line " + std::to_string(v.line));
        const Bytes key = FromHex(v["key_hex"]), plain = FromHex(v["plain_hex"]), encrypted = FromHex(v["cipher_hex"]);
        // Lines whose key the component refuses: Blowfish's set_key lines
        // of 1 to 7 bytes check a key schedule it never runs on such keys.
        if (!KeyRefusal(cipher, true, key.size()).empty()) continue;
        auto c = cipher.Make(cipher.HasRounds ? static_cast<std::uint8_t>(std::stoi(v["rounds"])) : DefaultRounds);
        EXPECT_EQ(ToHex(RunBlocks(*c, key, plain, true)), v["cipher_hex"]);
        EXPECT_EQ(ToHex(RunBlocks(*c, key, encrypted, false)), v["plain_hex"]);
        RunBlocks(*c, Bytes(key.size(), 0x5a), plain, true);
        EXPECT_EQ(ToHex(RunBlocks(*c, key, plain, true)), v["cipher_hex"]) << "after re-keying";
        ++checked;
    }
    EXPECT_GT(checked, 0u) << file << " has no line for this test";
}

INSTANTIATE_TEST_SUITE_P(Ciphers, KnownAnswers, ::testing::ValuesIn(Components()),
                         [](const auto& info) { return std::string(info.param.info->Name); });

}  // namespace
}  // namespace morvane::test
