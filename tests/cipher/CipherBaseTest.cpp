// The base's file pass, input kinds, chaining modes and IV rules, with DES
// as the block cipher and OpenSSL's DES and modes as the independent
// reference.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <new>

#include "DesOracle.h"
#include "cipher/des/Des.h"
#include "platform/rtl/FilePipeline.h"

namespace morvane::test {
namespace {

const Bytes Key = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
const std::string Password = "password";

// The output layout by OpenSSL's own modes.
Bytes Reference(TCipherMode mode, bool encrypt, const Bytes& iv, const Bytes& data) {
    return DesOracle(Key).Pass(mode, encrypt, iv, data);
}

struct FilePass : ::testing::Test {
    TempDir dir;
    TDES des;

    void Run(bool encrypt, const std::string& in, const std::string& out, TCipherMode mode = ECBMode,
             std::string_view iv = "") {
        des.SetInputType(SourceFile);
        des.SetInputFilePath(in);
        des.SetOutputFilePath(out);
        des.SetKey(Password);
        des.SetCipherMode(mode);
        des.SetIVector(iv);
        encrypt ? des.Encrypt(false) : des.Decrypt(false);
    }
};

TEST_F(FilePass, EveryModeGivesTheLayoutForEverySize) {
    const Bytes iv = {'I', 'V', '-', 't', 'e', 'x', 't', '!'};
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        for (std::size_t size : {0, 1, 7, 8, 13, 4095, 4096, 4097, 10000}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " size " + std::to_string(size));
            const Bytes source = RandomBytes(size, static_cast<std::uint32_t>(size));
            WriteFile(dir / "src", source);
            Run(true, dir / "src", dir / "enc", mode, "IV-text!");
            const Bytes encrypted = ReadFile(dir / "enc");
            ASSERT_EQ(encrypted, Reference(mode, true, iv, source));
            const std::size_t lastChunk = size % 4096;
            EXPECT_EQ(des.InputLength(), mode == CFBMode ? lastChunk : (lastChunk + 7) / 8 * 8)
                << "InputLength holds the last chunk as processed";

            Run(false, dir / "enc", dir / "dec", mode, "IV-text!");
            Bytes expected = source;
            if (mode != CFBMode) expected.resize((size + 7) / 8 * 8, 0);
            ASSERT_EQ(ReadFile(dir / "dec"), expected);
        }
    }
}

// Files of several pipeline buffers, cut into segments for 1 to 8 threads:
// every mode both ways still gives the layout, and the register a later
// KeepSetup call would chain from is the one a chunk-by-chunk pass leaves.
TEST_F(FilePass, BuffersAndThreadsLeaveNoTraceInTheOutput) {
    const Bytes iv = {'I', 'V', '-', 't', 'e', 'x', 't', '!'};
    constexpr std::size_t Buffer = TFilePipeline::DefaultBufferSize;
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer runs this for the threads, not the sizes: one is enough.
    for (std::size_t size : {Buffer + 13}) {
#else
    for (std::size_t size : {Buffer - 8, Buffer + 13, 2 * Buffer + 4096 + 5}) {
#endif
        const Bytes source = RandomBytes(size, static_cast<std::uint32_t>(size));
        WriteFile(dir / "src", source);
        for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
            const Bytes encrypted = Reference(mode, true, iv, source);
            WriteFile(dir / "cipher", encrypted);
            const Bytes decrypted = Reference(mode, false, iv, encrypted);
            for (unsigned threads : {1u, 2u, 3u, 8u}) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " size " + std::to_string(size) + " threads " +
                             std::to_string(threads));
                des.Threads = threads;
                Run(true, dir / "src", dir / "enc", mode, "IV-text!");
                ASSERT_EQ(ReadFile(dir / "enc"), encrypted);
                Run(false, dir / "cipher", dir / "dec", mode, "IV-text!");
                ASSERT_EQ(ReadFile(dir / "dec"), decrypted);
                if (mode == ECBMode) continue;
                // The next 8 bytes through KeepSetup chain on from the last 8
                // bytes of ciphertext (a short CFB segment shifts them in).
                const Bytes more = {1, 2, 3, 4, 5, 6, 7, 8};
                Bytes out(8);
                des.SetInputType(SourceByteArray);
                des.InputPointer = more.data();
                des.OutputPointer = out.data();
                des.SetInputLength(8);
                des.Decrypt(true);
                const Bytes reg(encrypted.end() - 8, encrypted.end());
                EXPECT_EQ(out, Reference(mode, false, reg, more));
            }
        }
    }
    des.Threads = 0;
}

TEST_F(FilePass, DecryptionPadsAShortCiphertext) {
    const Bytes cipher = RandomBytes(13);
    WriteFile(dir / "c", cipher);
    Run(false, dir / "c", dir / "p");
    EXPECT_EQ(ReadFile(dir / "p"), Reference(ECBMode, false, {}, cipher));
}

TEST_F(FilePass, MissingSourceLeavesTheOutputUntouched) {
    WriteFile(dir / "out", {4, 2});
    try {
        Run(true, dir / "missing", dir / "out");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
    }
    EXPECT_EQ(ReadFile(dir / "out"), (Bytes{4, 2}));
    EXPECT_THROW(Run(true, dir / "missing", dir / "new"), EInOutError);
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

TEST_F(FilePass, RefusesTheSameFileUnderAnyName) {
    WriteFile(dir / "src", {1, 2, 3});
    ASSERT_EQ(::link((dir / "src").c_str(), (dir / "hard").c_str()), 0);
    std::filesystem::create_symlink(dir / "src", dir / "soft");
    for (const std::string& out : {dir / "src", dir / "./x/../src", dir / "hard", dir / "soft"}) {
        try {
            Run(true, dir / "src", out);
            FAIL() << out;
        } catch (const EGeneralFuckUp& e) {
            EXPECT_EQ(e.Message(), "The output and input cannot be the same");
        }
    }
    EXPECT_EQ(ReadFile(dir / "src"), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"hard", "soft", "src"}));
}

std::size_t Entries(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}
std::size_t OpenDescriptors() { return Entries("/proc/self/fd"); }
std::size_t Threads() { return Entries("/proc/self/task"); }

TEST_F(FilePass, AnAbandonedPassLeavesNoOutputNoOpenFileAndNoThread) {
    // More than one buffer of the pipeline, so that a stop comes before the end.
    static constexpr std::size_t Size = 2 * TFilePipeline::DefaultBufferSize + 5;
    WriteFile(dir / "src", RandomBytes(Size));
    WriteFile(dir / "out", {7});
    // A whole pass first: the run time (a sanitizer's, say) may start threads
    // of its own with the first ones, and those stay.
    Run(true, dir / "src", "/dev/null");
    const std::size_t before = OpenDescriptors();
    const std::size_t threads = Threads();

    des.OnProgress = [](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, Size);
        EXPECT_LT(done, total) << "not stopped before the end";
        throw EAbort();
    };
    EXPECT_THROW(Run(true, dir / "src", dir / "out"), EAbort);
    EXPECT_EQ(ReadFile(dir / "out"), Bytes{7});
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"out", "src"}));

    des.OnProgress = nullptr;
    EXPECT_THROW(Run(true, dir / "src", "/dev/full"), EInOutError);
    EXPECT_THROW(Run(true, dir / "missing", dir / "out"), EInOutError);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(Threads(), threads) << "a worker outlived the stopped pass";
}

TEST_F(FilePass, AFullDiskIsAnErrorNotASuccess) {
    WriteFile(dir / "src", RandomBytes(100));
    try {
        Run(true, dir / "src", "/dev/full");
        FAIL() << "a failed write returned as success";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 101);
    }
}

TEST_F(FilePass, KeepsTheModeOfAReplacedOutput) {
    WriteFile(dir / "src", {1});
    WriteFile(dir / "out", {2});
    ::chmod((dir / "out").c_str(), 0600);
    Run(true, dir / "src", dir / "out");
    struct stat st {};
    ::stat((dir / "out").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(dir / "out").size(), 8u);
}

// Byte arrays and strings.
struct Memory : ::testing::Test {
    TDES des;
    Bytes out = Bytes(4104, 0xEE);

    void Setup(TSourceType type, TCipherMode mode, std::string_view iv = "IV-text!") {
        des.SetKey(Password);
        des.SetInputType(type);
        des.SetCipherMode(mode);
        des.SetIVector(iv);
        des.OutputPointer = out.data();
    }
    Bytes Array(const Bytes& in, bool encrypt, bool keep = false) {
        des.InputPointer = in.data();
        des.OutputPointer = out.data();
        des.SetInputLength(static_cast<std::uint16_t>(in.size()));
        encrypt ? des.Encrypt(keep) : des.Decrypt(keep);
        return Bytes(out.begin(), out.begin() + des.InputLength());
    }
};

TEST_F(Memory, ByteArrayGivesTheFileLayout) {
    const Bytes iv = {'I', 'V', '-', 't', 'e', 'x', 't', '!'};
    const Bytes in = RandomBytes(4096, 3);
    for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        Setup(SourceByteArray, mode);
        EXPECT_EQ(Array(Bytes(in.begin(), in.begin() + 13), true),
                  Reference(mode, true, iv, Bytes(in.begin(), in.begin() + 13)));
        EXPECT_EQ(Array(in, true), Reference(mode, true, iv, in));
    }
    Setup(SourceByteArray, ECBMode);
    EXPECT_EQ(Array({0x41}, true).size(), 8u);
    EXPECT_EQ(Array(Array({0x41}, true), false), (Bytes{0x41, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Memory, KeepSetupContinuesTheChain) {
    const Bytes in = RandomBytes(64, 4);
    for (TCipherMode mode : {CBCMode, CFBMode}) {
        Setup(SourceByteArray, mode);
        const Bytes whole = Array(in, true);
        Bytes pieces = Array(Bytes(in.begin(), in.begin() + 24), true);
        const Bytes rest = Array(Bytes(in.begin() + 24, in.end()), true, true);
        pieces.insert(pieces.end(), rest.begin(), rest.end());
        EXPECT_EQ(pieces, whole) << "mode " << mode;
        const Bytes again = Array(Bytes(in.begin() + 24, in.end()), true, false);
        EXPECT_NE(again, rest) << "KeepSetup false restarts from the IV";
    }
}

// Keeping a set-up that never happened would chain from a register that
// does not exist.
TEST_F(Memory, KeepSetupBeforeAnySetupIsRefusedInTheChainedModes) {
    const Bytes in = RandomBytes(16, 5);
    for (TCipherMode mode : {CBCMode, CFBMode})
        for (bool encrypt : {true, false}) {
            TDES fresh;
            fresh.SetKey(Password);
            fresh.SetInputType(SourceByteArray);
            fresh.SetCipherMode(mode);
            fresh.InputPointer = in.data();
            fresh.OutputPointer = out.data();
            fresh.SetInputLength(static_cast<std::uint16_t>(in.size()));
            EXPECT_THROW(encrypt ? fresh.Encrypt(true) : fresh.Decrypt(true), ECryptoError) << "mode " << mode;
        }
}

TEST_F(Memory, StringEncryptionEqualsTheByteArrays) {
    const std::string text = "Attack at dawn";
    Setup(SourceString, CBCMode);
    des.SetInputString(text);
    des.Encrypt(false);
    const Bytes fromString(out.begin(), out.begin() + des.InputLength());
    EXPECT_EQ(des.InputLength(), 16u);

    Setup(SourceByteArray, CBCMode);
    EXPECT_EQ(Array(Bytes(text.begin(), text.end()), true), fromString);

    Setup(SourceString, CBCMode);
    std::fill(out.begin(), out.end(), 0xEE);
    des.Decrypt(false);
    EXPECT_EQ(out[0], 0xEE) << "decrypting a string writes nothing";
}

TEST_F(Memory, IVectorRules) {
    const Bytes in = RandomBytes(16, 5);
    // Short: zero filled, also after a longer IVector was set before.
    Setup(SourceByteArray, CBCMode, "a much longer vector");
    Array(in, true);
    Setup(SourceByteArray, CBCMode, "abc");
    EXPECT_EQ(Array(in, true), Reference(CBCMode, true, Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0}, in));
    // Long: the first eight characters only.
    Setup(SourceByteArray, CFBMode, "12345678 and more");
    EXPECT_EQ(Array(in, true), Reference(CFBMode, true, Bytes{'1', '2', '3', '4', '5', '6', '7', '8'}, in));
}

TEST_F(Memory, AnEmptyIVectorBecomesARandomPrintableOneThatIsKept) {
    const Bytes in = RandomBytes(16, 6);
    Setup(SourceByteArray, CBCMode, "");
    const Bytes cipher = Array(in, true);
    const std::string iv(des.IVector());
    ASSERT_EQ(iv.size(), 8u);
    for (char c : iv) EXPECT_TRUE(c >= '!' && c <= '}') << int(c);
    EXPECT_EQ(cipher, Reference(CBCMode, true, Bytes(iv.begin(), iv.end()), in));
    EXPECT_EQ(Array(cipher, false), in) << "the same component decrypts with the kept IV";

    ::usleep(1000);  // the random IVector is seeded from the time of day
    TDES fresh;
    fresh.SetKey(Password);
    fresh.SetInputType(SourceByteArray);
    fresh.SetCipherMode(CBCMode);
    Bytes back(16);
    fresh.InputPointer = cipher.data();
    fresh.OutputPointer = back.data();
    fresh.SetInputLength(16);
    fresh.Decrypt(false);
    EXPECT_NE(back, in);
}

TEST_F(Memory, RefusesALengthBeyondTheBuffer) {
    Setup(SourceByteArray, ECBMode);
    const Bytes big(5000);
    des.InputPointer = big.data();
    des.SetInputLength(5000);
    EXPECT_THROW(des.Encrypt(false), ECryptoError);
}

// A component that shows where its key text lives.
class KeyProbe final : public TCrypto {
public:
    KeyProbe() { BlockSize = 8; }
    const std::uint8_t* KeyBytes() const { return FKey.Bytes(); }

protected:
    void EncipherBlock() override {}
    void DecipherBlock() override {}
    void SetupKey() override {}
};

TEST(Destroy, OverwritesTheKeyText) {
    alignas(KeyProbe) unsigned char storage[sizeof(KeyProbe)];
    auto* probe = ::new (storage) KeyProbe;
    probe->SetKey("secret!");
    const std::size_t offset = static_cast<std::size_t>(probe->KeyBytes() - storage);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(storage + offset), 7), "secret!");
    probe->~KeyProbe();
    EXPECT_EQ(Bytes(storage + offset, storage + offset + 7), Bytes(7, 0));
}

}  // namespace
}  // namespace morvane::test
