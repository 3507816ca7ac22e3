// TDES at each dispatch level in turn (portable, AVX2, AVX-512): the
// bitsliced batches, their zero-filled partial ends and the table rounds,
// in every mode and both directions, against OpenSSL's DES and modes, the
// published vectors and the block-at-a-time table path, for byte arrays
// around every batch size and for files of up to three chunks. A level the
// processor lacks is skipped.
#include <gtest/gtest.h>

#include <string>

#include "ByteArray.h"
#include "DesOracle.h"
#include "Levels.h"
#include "cipher/CpuLevel.h"
#include "cipher/des/Des.h"
#include "support/TempDir.h"
#include "support/Vectors.h"

namespace morvane::test {
namespace {

const std::string Password = "k3y!Pa55";
const Bytes Key(Password.begin(), Password.end());
const std::string IvText = "seven8iv";
const Bytes Iv(IvText.begin(), IvText.end());

class DesLevel : public LevelTest {
protected:
    // One pass over all of `data` in a single call.
    Bytes Whole(TCipherMode mode, bool encrypt, const Bytes& data) {
        des.SetKey(Password);
        des.SetIVector(IvText);
        return RunByteArray(des, data, encrypt, false, mode);
    }

    // The same pass a block per call, the chain carried over: every block
    // goes through the table rounds.
    Bytes BlockByBlock(TCipherMode mode, bool encrypt, const Bytes& data) {
        des.SetKey(Password);
        des.SetIVector(IvText);
        Bytes out;
        for (std::size_t p = 0; p < data.size(); p += 8) {
            const Bytes piece(data.begin() + p, data.begin() + std::min(p + 8, data.size()));
            const Bytes done = RunByteArray(des, piece, encrypt, p != 0, mode);
            out.insert(out.end(), done.begin(), done.end());
        }
        return out;
    }

    TDES des;
    DesOracle oracle{Key};
};

// Block counts on both sides of every batch size (64, 256, 512), of their
// multiples within a chunk, and of the 13 blocks from which a partial batch
// replaces the table rounds.
const std::size_t BlockCounts[] = {1,   12,  13,  14,  63,  64,  65,  76,  77,  127, 128, 129, 192, 255,
                                   256, 257, 268, 269, 320, 383, 384, 385, 448, 449, 500, 510, 511, 512};

TEST_P(DesLevel, EveryModeAgreesWithOpenSslAndTheTableRounds) {
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        for (std::size_t blocks : BlockCounts) {
            for (std::size_t extra : {0, 5}) {  // 5: a last block to pad, or a short CFB segment
                const std::size_t size = 8 * blocks + extra;
                if (size > TCrypto::ChunkSize) continue;
                SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(size) + " bytes");
                const Bytes plain = RandomBytes(size, static_cast<std::uint32_t>(size + 100 * mode));

                const Bytes cipher = Whole(mode, true, plain);
                ASSERT_EQ(cipher, oracle.Pass(mode, true, Iv, plain));
                ASSERT_EQ(cipher, BlockByBlock(mode, true, plain));

                const Bytes back = Whole(mode, false, cipher);
                ASSERT_EQ(back, oracle.Pass(mode, false, Iv, cipher));
                ASSERT_EQ(back, BlockByBlock(mode, false, cipher));
            }
        }
    }
}

// Each ECB vector repeated over a run, so that every lane of a batch, a
// partial batch and the table rounds each meet it.
TEST_P(DesLevel, PublishedVectorsInEveryLane) {
    const auto vectors = LoadVectors("des.jsonl");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        if (v["mode"] != "ecb") continue;
        SCOPED_TRACE("des.jsonl line " + std::to_string(v.line));
        const Bytes key = FromHex(v["key_hex"]), plain = FromHex(v["plain_hex"]), cipher = FromHex(v["cipher_hex"]);
        des.SetKey(AsKey(key));
        for (std::size_t blocks : {512, 269, 12}) {
            Bytes plainRun, cipherRun;
            for (std::size_t i = 0; i < blocks; ++i) {
                plainRun.insert(plainRun.end(), plain.begin(), plain.end());
                cipherRun.insert(cipherRun.end(), cipher.begin(), cipher.end());
            }
            ASSERT_EQ(RunByteArray(des, plainRun, true), cipherRun) << blocks << " blocks";
            ASSERT_EQ(RunByteArray(des, cipherRun, false), plainRun) << blocks << " blocks";
        }
    }
}

TEST_P(DesLevel, FilesOfUpToThreeChunks) {
    TempDir dir;
    auto pass = [&](TCipherMode mode, bool encrypt, const std::string& in, const std::string& out) {
        des.SetInputType(SourceFile);
        des.SetInputFilePath(in);
        des.SetOutputFilePath(out);
        des.SetKey(Password);
        des.SetIVector(IvText);
        des.SetCipherMode(mode);
        encrypt ? des.Encrypt(false) : des.Decrypt(false);
        return ReadFile(out);
    };
    for (std::size_t size : {0, 100, 4096, 4096 + 8 * 12 + 1, 8192 + 8 * 257, 12287, 12288}) {
        const Bytes source = RandomBytes(size, static_cast<std::uint32_t>(size));
        WriteFile(dir / "source", source);
        for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(size) + " bytes");
            const Bytes cipher = pass(mode, true, dir / "source", dir / "cipher");
            ASSERT_EQ(cipher, oracle.Pass(mode, true, Iv, source));
            ASSERT_EQ(pass(mode, false, dir / "cipher", dir / "plain"), oracle.Pass(mode, false, Iv, cipher));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DesLevel, ::testing::Values(TCpuLevel::Portable, TCpuLevel::Avx2, TCpuLevel::Avx512),
                         LevelName);

}  // namespace
}  // namespace morvane::test
