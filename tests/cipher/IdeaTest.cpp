// TIDEA beyond the published vectors: the multiplication and its inverse,
// the password-to-key rule, a cross-check against Crypto++ on random keys
// and blocks, and one file through the component.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include <crypto++/idea.h>

#include "ByteArray.h"
#include "cipher/idea/Idea.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

// IDEA of whole blocks under a 16-byte key, as Crypto++ computes it.
Bytes CryptoppEcb(const Bytes& key, const Bytes& data, bool encrypt) {
    Bytes out(data.size());
    if (encrypt) {
        CryptoPP::IDEA::Encryption e(key.data(), key.size());
        for (std::size_t p = 0; p < data.size(); p += 8) e.ProcessBlock(data.data() + p, out.data() + p);
    } else {
        CryptoPP::IDEA::Decryption d(key.data(), key.size());
        for (std::size_t p = 0; p < data.size(); p += 8) d.ProcessBlock(data.data() + p, out.data() + p);
    }
    return out;
}

// One byte-array operation over whole blocks.
Bytes Process(TIDEA& c, std::string_view password, const Bytes& in, bool encrypt, bool keepSetup = false) {
    c.SetKey(password);
    return RunByteArray(c, in, encrypt, keepSetup);
}

// The 16 key bytes the rule gives: the first 16 characters, zero-filled.
Bytes KeyBytes(std::string_view password) {
    Bytes key(16, 0);
    for (std::size_t i = 0; i < 16 && i < password.size(); ++i) key[i] = static_cast<std::uint8_t>(password[i]);
    return key;
}

// Multiplication modulo 65537 done plainly, 0 standing for 65536.
std::uint16_t PlainMul(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t p = std::uint64_t{a ? a : 65536} * (b ? b : 65536) % 65537;
    return static_cast<std::uint16_t>(p == 65536 ? 0 : p);
}

TEST(IdeaMul, ZeroStandsFor65536) {
    EXPECT_EQ(TIDEA::Mul(0, 0), 1);
    EXPECT_EQ(TIDEA::MulInv(0), 0);
    EXPECT_EQ(TIDEA::MulInv(1), 1);
    for (std::uint32_t x = 0; x < 65536; ++x) {
        const auto w = static_cast<std::uint16_t>(x);
        ASSERT_EQ(TIDEA::Mul(0, w), static_cast<std::uint16_t>(1 - x)) << x;
        ASSERT_EQ(TIDEA::Mul(w, 0), static_cast<std::uint16_t>(1 - x)) << x;
    }
}

TEST(IdeaMul, IsMultiplicationModulo65537AndMulInvItsInverse) {
    std::mt19937 gen(3);
    for (std::uint32_t x = 0; x < 65536; ++x) {
        const auto w = static_cast<std::uint16_t>(x);
        ASSERT_EQ(TIDEA::Mul(w, TIDEA::MulInv(w)), 1) << x;
        for (int i = 0; i < 8; ++i) {
            const auto y = static_cast<std::uint16_t>(gen());
            ASSERT_EQ(TIDEA::Mul(w, y), PlainMul(w, y)) << x << " * " << y;
        }
    }
    EXPECT_EQ(TIDEA::Mul(65535, 65535), PlainMul(65535, 65535));
}

// Each password against the 16 key bytes it must give, through Crypto++.
TEST(IdeaKey, ComesFromTheFirstSixteenCharactersZeroFilled) {
    const Bytes block = RandomBytes(64, 7);
    const std::string cases[] = {
        "0123456789abcdefXYZ",  // 19: the characters after the 16th take no part
        std::string(255, 'k'),
        "0123456789abcdef",      // 16: its codes
        "0123456789abcde",       // 15: one zero byte
        "abc",                   // the zero fill
        std::string("a\0b", 3),  // a zero character is a key byte like any other
        "",
    };
    for (const auto& password : cases) {
        SCOPED_TRACE("password of " + std::to_string(password.size()) + " characters");
        TIDEA fresh;
        EXPECT_EQ(Process(fresh, password, block, true), CryptoppEcb(KeyBytes(password), block, true));
    }

    // No trace of an earlier, longer key, and the same in any instance.
    TIDEA used, fresh;
    Process(used, "a much longer password", block, true);
    EXPECT_EQ(Process(used, "short", block, true), Process(fresh, "short", block, true));
    EXPECT_EQ(Process(used, "short", block, true), CryptoppEcb(KeyBytes("short"), block, true));
}

TEST(IdeaKey, BeforeAnySetupTheSubkeysAreZero) {
    // Sixteen zero key bytes expand to all-zero subkeys.
    const Bytes block = RandomBytes(16, 8);
    TIDEA fresh;
    EXPECT_EQ(Process(fresh, "ignored", block, true, true), CryptoppEcb(Bytes(16, 0), block, true));
}

// Random bytes in which a quarter of the 16-bit words are 0, the value
// Mul treats apart.
Bytes WithZeroWords(std::size_t n, std::mt19937& gen) {
    Bytes b = RandomBytes(n, gen());
    for (std::size_t i = 0; i + 1 < n; i += 2)
        if (gen() % 4 == 0) b[i] = b[i + 1] = 0;
    return b;
}

// Random passwords of 0 to 24 characters, so the key rule is crossed too;
// runs of 1 to 20 blocks, so the batch path and its tail both take part.
TEST(IdeaCrossCheck, AgreesWithCryptoppOnRandomKeysAndBlocks) {
    std::mt19937 gen(9);
    TIDEA c;
    for (int i = 0; i < 3000; ++i) {
        const Bytes password = WithZeroWords(gen() % 25, gen);
        const Bytes plain = WithZeroWords(8 * (1 + gen() % 20), gen);
        const Bytes key = KeyBytes(AsKey(password));
        const Bytes cipher = Process(c, AsKey(password), plain, true);
        ASSERT_EQ(cipher, CryptoppEcb(key, plain, true)) << "password " << ToHex(password) << " block " << ToHex(plain);
        ASSERT_EQ(Process(c, AsKey(password), cipher, false), plain);
        ASSERT_EQ(CryptoppEcb(key, cipher, false), plain);
    }
}

}  // namespace
}  // namespace morvane::test
