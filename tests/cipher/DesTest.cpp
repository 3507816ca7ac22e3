// TDES beyond the published vectors: the password-to-key rule, a
// cross-check against OpenSSL on random keys and blocks, and the key
// schedules wiped on destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "ByteArray.h"
#include "DesOracle.h"
#include "cipher/des/Des.h"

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

// A component placed in a byte buffer, used once and destroyed, keyed first
// with eight zero characters (an all-zero schedule), then with a password:
// every 16-byte window where the two keyed components differed holds key
// material, and none of them may be left in the buffer after the second
// destructor. The same buffer both times, so that pointers into the object
// are alike.
TEST(DesDestroy, LeavesNothingOfTheKeySchedules) {
    alignas(TDES) unsigned char storage[sizeof(TDES)];
    const Bytes block = RandomBytes(8 * 300, 13);  // a bitsliced run, then the table rounds
    auto keyedBytes = [&](const std::string& password) {
        std::memset(storage, 0, sizeof storage);
        auto* des = ::new (storage) TDES;
        EncryptBlock(*des, password, block);
        EncryptBlock(*des, password, Bytes(block.begin(), block.begin() + 8));
        des->InputPointer = des->OutputPointer = nullptr;
        const Bytes keyed(storage, storage + sizeof storage);
        des->~TDES();
        return keyed;
    };
    const Bytes reference = keyedBytes(std::string(8, '\0'));
    const Bytes before = keyedBytes("Wipe-me!");

    std::size_t secret = 0, left = 0;
    for (std::size_t i = 0; i + 16 <= sizeof storage; ++i) {
        if (std::memcmp(&before[i], &reference[i], 16) == 0) continue;
        ++secret;
        if (std::memcmp(&before[i], storage + i, 16) == 0) ++left;
    }
    EXPECT_GT(secret, 4096u) << "the schedules are in the object";
    EXPECT_EQ(left, 0u) << "16-byte windows of key material still in the buffer";
}

}  // namespace
}  // namespace morvane::test
