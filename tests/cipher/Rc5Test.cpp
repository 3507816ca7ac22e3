// TRC5: a cross-check against Crypto++'s RC5 over random rounds, keys and
// blocks, CBC with the RFC's IVs, the key table's size, and the refusal to
// run on a table built for other rounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include <crypto++/rc5.h>

#include "ByteArray.h"
#include "cipher/rc5/Rc5.h"
#include "support/TempDir.h"
#include "support/Vectors.h"

namespace morvane::test {
namespace {

Bytes CryptoppEcb(const Bytes& key, unsigned rounds, const Bytes& data, bool encrypt) {
    Bytes out(data.size());
    if (encrypt) {
        CryptoPP::RC5::Encryption e;
        e.SetKeyWithRounds(key.data(), key.size(), static_cast<int>(rounds));
        for (std::size_t p = 0; p < data.size(); p += 8) e.ProcessBlock(data.data() + p, out.data() + p);
    } else {
        CryptoPP::RC5::Decryption d;
        d.SetKeyWithRounds(key.data(), key.size(), static_cast<int>(rounds));
        for (std::size_t p = 0; p < data.size(); p += 8) d.ProcessBlock(data.data() + p, out.data() + p);
    }
    return out;
}

// One byte-array operation (at most 4096 bytes, whole blocks).
Bytes Process(TRC5& c, const Bytes& in, bool encrypt, bool keepSetup = false, TCipherMode mode = ECBMode) {
    return RunByteArray(c, in, encrypt, keepSetup, mode);
}

// Crypto++ takes 1 round at least; rounds 0 are in the published vectors.
// The borders of the key and round rules come first, then random cases.
TEST(Rc5, AgreesWithCryptoppOnRandomRoundsKeysAndBlocks) {
    struct Case {
        unsigned rounds;
        std::size_t keyLength;
    };
    const Case borders[] = {{1, 0}, {8, 0},     {8, 1},    {8, 2},   {8, 3},  {8, 4},
                            {8, 5}, {255, 255}, {12, 255}, {1, 255}, {255, 0}};
    std::mt19937 gen(5);
    for (int i = 0; i < 3000; ++i) {
        const Case k = i < static_cast<int>(std::size(borders))
                           ? borders[i]
                           : Case{static_cast<unsigned>(1 + gen() % 255), gen() % 256};
        const Bytes key = RandomBytes(k.keyLength, gen());
        const Bytes plain = RandomBytes(8 * (1 + gen() % 8), gen());
        SCOPED_TRACE("rounds " + std::to_string(k.rounds) + ", key length " + std::to_string(k.keyLength));
        TRC5 c;
        c.SetRounds(static_cast<std::uint8_t>(k.rounds));
        c.SetKey(AsKey(key));
        const Bytes cipher = Process(c, plain, true);
        ASSERT_EQ(cipher, CryptoppEcb(key, k.rounds, plain, true));
        ASSERT_EQ(Process(c, cipher, false), plain);
        EXPECT_EQ(c.KeyTableWords(), 2 * k.rounds + 2);
    }
}

// RFC 2040's RC5-CBC-Pad results: the RFC pads with n bytes of value n,
// which the caller supplies here; the chaining itself is the component's.
TEST(Rc5, CbcWithTheRfcIvs) {
    int lines = 0;
    for (const auto& v : LoadVectors("rc5.jsonl")) {
        if (v["mode"] != "cbc-pad") continue;
        ++lines;
        SCOPED_TRACE("rc5.jsonl line " + std::to_string(v.line));
        Bytes plain = FromHex(v["plain_hex"]);
        const std::size_t pad = 8 - plain.size() % 8;
        plain.insert(plain.end(), pad, static_cast<std::uint8_t>(pad));
        TRC5 c;
        c.SetRounds(static_cast<std::uint8_t>(std::stoi(v["rounds"])));
        c.SetKey(AsKey(FromHex(v["key_hex"])));
        c.SetIVector(AsKey(FromHex(v["iv_hex"])));
        EXPECT_EQ(ToHex(Process(c, plain, true, false, CBCMode)), v["cipher_hex"]);
        EXPECT_EQ(Process(c, FromHex(v["cipher_hex"]), false, false, CBCMode), plain);
    }
    EXPECT_EQ(lines, 2);
}

TEST(Rc5, EveryKeySetupBuildsTheTableForTheCurrentRounds) {
    const Bytes key = RandomBytes(16, 2), plain = RandomBytes(64, 3);
    TRC5 c;
    EXPECT_EQ(c.Rounds(), 8);
    c.SetKey(AsKey(key));
    EXPECT_EQ(Process(c, plain, true), CryptoppEcb(key, 8, plain, true));
    EXPECT_EQ(c.KeyTableWords(), 18u);
    c.SetRounds(12);
    EXPECT_EQ(Process(c, plain, true), CryptoppEcb(key, 12, plain, true));
    EXPECT_EQ(c.KeyTableWords(), 26u);
    c.SetRounds(0);
    Process(c, plain, true);
    EXPECT_EQ(c.KeyTableWords(), 2u);
}

// A table holds the words for the rounds it was built for: once Rounds
// changed, a block operation without a new set-up is refused, through the
// batch path (ECB) and the single-block path (CBC, CFB) alike.
TEST(Rc5, RefusesBlocksWhenRoundsChangedAfterTheSetup) {
    const Bytes plain = RandomBytes(24, 4);
    for (const TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        for (const unsigned later : {9u, 255u, 4u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", rounds 8 then " + std::to_string(later));
            TRC5 c;
            c.SetKey("password");
            c.SetIVector("12345678");
            Process(c, plain, true, false, mode);
            c.SetRounds(static_cast<std::uint8_t>(later));
            EXPECT_THROW(Process(c, plain, true, true, mode), ECryptoError);
            EXPECT_THROW(Process(c, plain, false, true, mode), ECryptoError);
            EXPECT_NO_THROW(Process(c, plain, true, false, mode)) << "a new set-up makes it usable again";
        }
    }
    TRC5 fresh;
    EXPECT_THROW(Process(fresh, plain, true, true), ECryptoError) << "no block runs before the first set-up";
}

}  // namespace
}  // namespace morvane::test
