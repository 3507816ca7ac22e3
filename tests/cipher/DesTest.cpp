// TDES beyond the published vectors: the password-to-key rule and a
// cross-check against OpenSSL on random keys and blocks.
#include <gtest/gtest.h>

#include "ByteArray.h"
#include "DesOracle.h"
#include "cipher/Des.h"

namespace morvane::test {
namespace {

Bytes EncryptBlock(TDES& des, std::string_view password, const Bytes& block) {
    des.SetKey(password);
    return RunByteArray(des, block, true);
}

Bytes OracleBlock(const Bytes& key, Bytes block) {
    DesOracle(key).Encrypt(block.data());
    return block;
}

const Bytes Block = FromHex("0123456789abcdef");

TEST(DesKey, ComesFromTheFirstEightCharactersZeroFilled) {
    TDES des;
    EXPECT_EQ(EncryptBlock(des, "abcdefghXYZ", Block), EncryptBlock(des, "abcdefgh", Block));
    EXPECT_EQ(EncryptBlock(des, "abc", Block), OracleBlock(Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0}, Block));
    EXPECT_EQ(EncryptBlock(des, "", Block), OracleBlock(Bytes(8, 0), Block));

    TDES used;
    EncryptBlock(used, "longpass", Block);
    EXPECT_EQ(EncryptBlock(used, "ab", Block), OracleBlock(Bytes{'a', 'b', 0, 0, 0, 0, 0, 0}, Block))
        << "a shorter password keeps bytes of the one before";
}

TEST(DesKey, ParityBitsDoNotCount) {
    TDES des;
    // Each character differs from its partner only in the lowest bit.
    EXPECT_EQ(EncryptBlock(des, "ACEGIKMO", Block), EncryptBlock(des, "@BDFHJLN", Block));
}

TEST(DesCrossCheck, AgreesWithOpenSslOnRandomKeysAndBlocks) {
    const Bytes keys = RandomBytes(8 * 3000, 11), blocks = RandomBytes(8 * 3000, 12);
    TDES des;
    for (std::size_t i = 0; i < 3000; ++i) {
        const Bytes key(keys.begin() + 8 * i, keys.begin() + 8 * i + 8);
        const Bytes plain(blocks.begin() + 8 * i, blocks.begin() + 8 * i + 8);
        const Bytes cipher = EncryptBlock(des, AsKey(key), plain);
        ASSERT_EQ(cipher, OracleBlock(key, plain)) << "key " << ToHex(key) << " block " << ToHex(plain);
    }
}

}  // namespace
}  // namespace morvane::test
