// TBlowFish beyond the published vectors: a cross-check against OpenSSL and
// Crypto++ on random keys of every admissible length, the length rule (the
// refusal to encrypt outside it, the unkeyed decryption that reads older
// files), one file through the component, and each kernel level in turn
// over files longer than a pipeline segment under several keys.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>

// The BF_* calls are deprecated in OpenSSL 3 but remain the plain reference.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <crypto++/blowfish.h>

#include "ByteArray.h"
#include "Levels.h"
#include "cipher/blowfish/Blowfish.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

Bytes OpenSslEcb(const Bytes& key, const Bytes& data, bool encrypt) {
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
    Bytes out(data.size());
    for (std::size_t p = 0; p < data.size(); p += 8)
        BF_ecb_encrypt(data.data() + p, out.data() + p, &schedule, encrypt ? BF_ENCRYPT : BF_DECRYPT);
    return out;
}

Bytes CryptoppEcb(const Bytes& key, const Bytes& data) {
    CryptoPP::Blowfish::Encryption e(key.data(), key.size());
    Bytes out(data.size());
    for (std::size_t p = 0; p < data.size(); p += 8) e.ProcessBlock(data.data() + p, out.data() + p);
    return out;
}

// One byte-array operation over whole blocks.
Bytes Process(TBlowFish& c, std::string_view password, const Bytes& in, bool encrypt, bool keepSetup = false) {
    c.SetKey(password);
    return RunByteArray(c, in, encrypt, keepSetup);
}

// Key lengths of 8 to 65, the borders first; Crypto++ takes keys of up to
// 56 bytes, OpenSSL up to 72.
TEST(BlowfishCrossCheck, AgreesWithOpenSslAndCryptoppOnRandomKeysAndBlocks) {
    std::mt19937 gen(21);
    TBlowFish c;
    for (int i = 0; i < 3000; ++i) {
        const std::size_t length = i == 0 ? 8 : i == 1 ? 65 : 8 + gen() % 58;
        const Bytes key = RandomBytes(length, gen());
        const Bytes plain = RandomBytes(8 * (1 + gen() % 8), gen());
        const Bytes cipher = Process(c, AsKey(key), plain, true);
        ASSERT_EQ(cipher, OpenSslEcb(key, plain, true)) << "key " << ToHex(key) << " block " << ToHex(plain);
        if (length <= CryptoPP::Blowfish::MAX_KEYLENGTH) {
            ASSERT_EQ(cipher, CryptoppEcb(key, plain));
        }
        ASSERT_EQ(Process(c, AsKey(key), cipher, false), plain);
    }
}

class BlowfishKeyLength : public ::testing::Test {
protected:
    const Bytes plain = RandomBytes(64, 22);

    // What the initial tables alone make of plain: a fresh component has
    // them, and with KeepSetup it enciphers without a key set-up.
    Bytes Unkeyed() {
        TBlowFish fresh;
        return Process(fresh, "", plain, true, true);
    }
};

TEST_F(BlowfishKeyLength, EncryptRefusesOutsideEightToSixtyFive) {
    for (std::size_t length : {0, 1, 7, 66, 255}) {
        SCOPED_TRACE("password of " + std::to_string(length) + " characters");
        TBlowFish c;
        try {
            Process(c, std::string(length, 'p'), plain, true);
            ADD_FAILURE() << "accepted";
        } catch (const ECryptoError& e) {
            EXPECT_EQ(e.Message(), "Blowfish needs a password of 8 to 65 characters");
        }
    }
    for (std::size_t length : {8, 65}) {
        TBlowFish c;
        const std::string password(length, 'p');
        EXPECT_EQ(Process(c, password, plain, true), OpenSslEcb(Bytes(password.begin(), password.end()), plain, true));
    }
}

TEST_F(BlowfishKeyLength, DecryptTakesSuchAKeyAsNoneAndReadsTheUnkeyedCipher) {
    const Bytes unkeyed = Unkeyed();
    ASSERT_NE(unkeyed, plain);
    for (std::size_t length : {0, 7, 66}) {
        SCOPED_TRACE("password of " + std::to_string(length) + " characters");
        TBlowFish c;
        Process(c, "an earlier password", plain, true);  // the tables must start again from pi
        EXPECT_EQ(Process(c, std::string(length, 'p'), unkeyed, false), plain);
    }
}

TEST_F(BlowfishKeyLength, RefusalCreatesNoFileAndLeavesAnOutputUntouched) {
    TempDir dir;
    WriteFile(dir / "source", plain);
    TBlowFish c;
    c.SetKey("seven77");
    c.SetInputType(SourceFile);
    c.SetCipherMode(ECBMode);
    c.SetInputFilePath(dir / "source");
    c.SetOutputFilePath(dir / "cipher");
    EXPECT_THROW(c.Encrypt(false), ECryptoError);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"source"});

    WriteFile(dir / "cipher", Bytes{1, 2, 3});
    EXPECT_THROW(c.Encrypt(false), ECryptoError);
    EXPECT_EQ(ReadFile(dir / "cipher"), (Bytes{1, 2, 3}));
}

// OpenSSL's Blowfish in `mode` over `data` (ECB and CBC over it zero-padded
// to whole blocks, CFB over it as it is, with 64-bit feedback).
Bytes OpenSslPass(TCipherMode mode, const Bytes& key, Bytes data, const std::string& ivText, bool encrypt) {
    if (mode != CFBMode) data.resize((data.size() + 7) / 8 * 8, 0);
    if (mode == ECBMode) return OpenSslEcb(key, data, encrypt);
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
    unsigned char iv[8];
    std::copy_n(ivText.begin(), 8, iv);
    Bytes out(data.size());
    const int way = encrypt ? BF_ENCRYPT : BF_DECRYPT;
    if (mode == CBCMode) {
        BF_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &schedule, iv, way);
    } else {
        int used = 0;
        BF_cfb64_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &schedule, iv, &used, way);
    }
    return out;
}

class BlowfishLevel : public LevelTest {
protected:
    // A file pass of `in` into `out` on one thread: the kernels get whole
    // segments of the pipeline and the odd end.
    Bytes Pass(TBlowFish& c, TCipherMode mode, const Bytes& key, bool encrypt, const std::string& in,
               const std::string& out) {
        c.SetInputType(SourceFile);
        c.SetCipherMode(mode);
        c.SetKey(AsKey(key));
        c.SetIVector(IvText);
        c.SetInputFilePath(in);
        c.SetOutputFilePath(out);
        c.Threads = 1;
        encrypt ? c.Encrypt(false) : c.Decrypt(false);
        return ReadFile(out);
    }

    const std::string IvText = "IV-text!";
};

// Two of the file pass's 128 KiB pieces (a kernel call each), 269 blocks
// and 5 bytes, under keys of the shortest, a middle, Crypto++'s longest and
// the longest length, all on one component, so that every key set-up must
// renew what the kernels look up.
TEST_P(BlowfishLevel, LongFilesUnderSeveralKeysAgreeWithOpenSsl) {
    TempDir dir;
    const Bytes plain = RandomBytes(2 * 128 * 1024 + 8 * 269 + 5, 23);
    WriteFile(dir / "plain", plain);
    TBlowFish c;
    for (const std::size_t length : {8, 16, 56, 65}) {
        const Bytes key = RandomBytes(length, static_cast<std::uint32_t>(length));
        for (const TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
            SCOPED_TRACE("key of " + std::to_string(length) + " bytes, mode " + std::to_string(mode));
            const Bytes cipher = OpenSslPass(mode, key, plain, IvText, true);
            ASSERT_EQ(Pass(c, mode, key, true, dir / "plain", dir / "cipher"), cipher);
            ASSERT_EQ(Pass(c, mode, key, false, dir / "cipher", dir / "back"),
                      OpenSslPass(mode, key, cipher, IvText, false));
        }
    }
}

// The initial tables, as a fresh component holds them and as a key set-up
// without a key leaves them, give the portable level's bytes in every lane.
TEST_P(BlowfishLevel, UnkeyedTablesGiveThePortableBytes) {
    const Bytes data = RandomBytes(TCrypto::ChunkSize, 24);
    auto unkeyed = [&data] {
        TBlowFish fresh, reset;
        reset.SetKey("seven77");
        return std::pair(RunByteArray(fresh, data, true, true), RunByteArray(reset, data, false));
    };
    const auto here = unkeyed();
    ForceCpuLevel(TCpuLevel::Portable);
    EXPECT_EQ(here, unkeyed());
}

INSTANTIATE_TEST_SUITE_P(Levels, BlowfishLevel, ::testing::ValuesIn(CpuLevels), LevelName);

}  // namespace
}  // namespace morvane::test
