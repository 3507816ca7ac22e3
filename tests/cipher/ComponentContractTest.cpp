// A program built on the components may derive its own cipher from the
// base as its contract allows: SetupKey, EncipherBlock and DecipherBlock on
// BlockBuffer, or its own EncryptData and DecryptData besides. Its file
// passes, on one thread or fifteen, give byte for byte what its byte-array
// passes give chunk by chunk, which go through those slots alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cipher/CipherBase.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

// A toy Feistel cipher on 8-byte blocks, in BlockBuffer only as the
// contract has it: every output byte depends on every input byte, so a
// block mixed with another thread's shows.
class TToyBlock : public TCrypto {
public:
    TToyBlock() { BlockSize = 8; }

protected:
    void SetupKey() override {
        for (std::size_t r = 0; r < Rounds; ++r) {
            subkeys_[r] = 0x9E3779B9u * static_cast<std::uint32_t>(r + 1);
            for (std::size_t i = 0; i < FKey.Length(); ++i)
                subkeys_[r] = (subkeys_[r] ^ FKey.Byte(i)) * 0x01000193u + static_cast<std::uint32_t>(i);
        }
    }
    void EncipherBlock() override {
        std::uint32_t l, r;
        Load(l, r);
        for (std::size_t i = 0; i < Rounds; ++i) {
            l ^= F(r + subkeys_[i]);
            std::swap(l, r);
        }
        Store(l, r);
    }
    void DecipherBlock() override {
        std::uint32_t l, r;
        Load(l, r);
        for (std::size_t i = Rounds; i-- > 0;) {
            std::swap(l, r);
            l ^= F(r + subkeys_[i]);
        }
        Store(l, r);
    }

private:
    static constexpr std::size_t Rounds = 8;
    static std::uint32_t F(std::uint32_t x) {
        x *= 0x2545F491u;
        return (x << 7 | x >> 25) ^ (x >> 11);
    }
    void Load(std::uint32_t& l, std::uint32_t& r) const {
        std::memcpy(&l, BlockBuffer, 4);
        std::memcpy(&r, BlockBuffer + 4, 4);
    }
    void Store(std::uint32_t l, std::uint32_t r) {
        std::memcpy(BlockBuffer, &l, 4);
        std::memcpy(BlockBuffer + 4, &r, 4);
    }
    std::uint32_t subkeys_[Rounds] = {};
};

// The same with data passes of its own: a whitening of every byte around
// the base's passes, which a file pass that went around them would lose.
class TOwnDataPasses final : public TToyBlock {
protected:
    void EncryptData() override {
        TCrypto::EncryptData();
        for (std::size_t i = 0; i < InputLength(); ++i) OutputPointer[i] ^= static_cast<std::uint8_t>(0xA5 + i);
    }
    void DecryptData() override {
        for (std::size_t i = 0; i < InputLength(); ++i) DataBuffer[i] ^= static_cast<std::uint8_t>(0xA5 + i);
        TCrypto::DecryptData();
    }
};

// The input fed as 4096-byte chunks through the byte-array path.
Bytes ByChunks(TCrypto& c, bool encrypt, const Bytes& input) {
    c.SetInputType(SourceByteArray);
    Bytes out;
    Bytes chunk(TCrypto::ChunkSize + 8);
    for (std::size_t at = 0, first = 1;; at += TCrypto::ChunkSize, first = 0) {
        const std::size_t n = std::min(TCrypto::ChunkSize, input.size() - at);
        c.InputPointer = input.data() + at;
        c.OutputPointer = chunk.data();
        c.SetInputLength(static_cast<std::uint16_t>(n));
        encrypt ? c.Encrypt(first == 0) : c.Decrypt(first == 0);
        out.insert(out.end(), chunk.begin(), chunk.begin() + c.InputLength());
        if (n < TCrypto::ChunkSize) return out;
    }
}

template <class Cipher>
void ExpectFilePassesKeepTheContract() {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    const std::size_t sizes[] = {128 * 1024 + 5};
#else
    const std::size_t sizes[] = {128 * 1024 + 5, (8 << 20) + 4096 + 13};
#endif
    TempDir dir;
    for (std::size_t size : sizes) {
        const Bytes input = RandomBytes(size, static_cast<std::uint32_t>(size));
        WriteFile(dir / "in", input);
        for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
            for (bool encrypt : {true, false}) {
                Cipher reference;
                reference.SetKey("contract key");
                reference.SetIVector("IV-text!");
                reference.SetCipherMode(mode);
                const Bytes expected = ByChunks(reference, encrypt, input);
                for (unsigned threads : {1u, 15u}) {
                    SCOPED_TRACE("size " + std::to_string(size) + " mode " + std::to_string(mode) +
                                 (encrypt ? " encrypt " : " decrypt ") + std::to_string(threads) + " threads");
                    Cipher c;
                    c.SetKey("contract key");
                    c.SetIVector("IV-text!");
                    c.SetCipherMode(mode);
                    c.SetInputType(SourceFile);
                    c.SetInputFilePath(dir / "in");
                    c.SetOutputFilePath(dir / "out");
                    c.Threads = threads;
                    encrypt ? c.Encrypt(false) : c.Decrypt(false);
                    ASSERT_EQ(ReadFile(dir / "out"), expected);
                }
            }
        }
    }
}

TEST(ComponentContract, ASubclassWithOnlyTheBlockSlotsGetsTheSameBytesOnAnyThreads) {
    ExpectFilePassesKeepTheContract<TToyBlock>();
}

TEST(ComponentContract, ASubclassWithItsOwnDataPassesHasThemCalledInFilePasses) {
    ExpectFilePassesKeepTheContract<TOwnDataPasses>();
}

}  // namespace
}  // namespace morvane::test
