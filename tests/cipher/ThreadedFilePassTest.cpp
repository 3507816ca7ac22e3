// Every cipher and mode through the file pass on 1, 2, 3 and 8 threads, at
// sizes around the pipeline's buffers and the chunks: the output is byte for
// byte that of the same input fed as 4096-byte chunks through the byte-array
// path, which knows nothing of buffers, segments or threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher/Registry.h"
#include "platform/rtl/FilePipeline.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

constexpr std::string_view Key = "pipeline password";
constexpr std::string_view IV = "IV-text!";

// The chunk-by-chunk reference: the layout of a file pass, chunk by chunk.
Bytes ByChunks(const TCipherInfo& info, TCipherMode mode, bool encrypt, const Bytes& input) {
    auto c = info.Make(12);
    c->SetKey(Key);
    c->SetIVector(IV);
    c->SetCipherMode(mode);
    c->SetInputType(SourceByteArray);
    Bytes out;
    std::vector<std::uint8_t> chunk(TCrypto::ChunkSize + 8);
    for (std::size_t at = 0, first = 1;; at += TCrypto::ChunkSize, first = 0) {
        const std::size_t n = std::min(TCrypto::ChunkSize, input.size() - at);
        c->InputPointer = input.data() + at;
        c->OutputPointer = chunk.data();
        c->SetInputLength(static_cast<std::uint16_t>(n));
        encrypt ? c->Encrypt(first == 0) : c->Decrypt(first == 0);
        out.insert(out.end(), chunk.begin(), chunk.begin() + c->InputLength());
        if (n < TCrypto::ChunkSize) return out;
    }
}

struct Case {
    const TCipherInfo* cipher;
    TCipherMode mode;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const auto& c : Ciphers()) {
        if (c.Make == nullptr) continue;
        for (TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
            cases.push_back({&c, mode});
            if (c.Kind != TCipherKind::Block) break;
        }
    }
    return cases;
}

class ThreadedFilePass : public testing::TestWithParam<Case> {};

TEST_P(ThreadedFilePass, AnyThreadsGiveTheBytesOfAChunkByChunkPass) {
    const auto& [info, mode] = GetParam();
    constexpr std::size_t Buffer = TFilePipeline::DefaultBufferSize;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    const std::size_t sizes[] = {Buffer + 13};  // the sanitizers look at the threads, not the sizes
#else
    const std::size_t sizes[] = {Buffer - 8, Buffer + 13, 2 * Buffer + 4096 + 5};
#endif
    TempDir dir;
    for (std::size_t size : sizes) {
        const Bytes input = RandomBytes(size, static_cast<std::uint32_t>(size));
        WriteFile(dir / "in", input);
        for (bool encrypt : {true, false}) {
            const Bytes expected = ByChunks(*info, mode, encrypt, input);
            for (unsigned threads : {1u, 2u, 3u, 8u}) {
                SCOPED_TRACE(std::string(info->Name) + " mode " + std::to_string(mode) + " size " +
                             std::to_string(size) + (encrypt ? " encrypt " : " decrypt ") + std::to_string(threads) +
                             " threads");
                auto c = info->Make(12);
                c->SetKey(Key);
                c->SetIVector(IV);
                c->SetCipherMode(mode);
                c->SetInputType(SourceFile);
                c->SetInputFilePath(dir / "in");
                c->SetOutputFilePath(dir / "out");
                c->Threads = threads;
                encrypt ? c->Encrypt(false) : c->Decrypt(false);
                ASSERT_EQ(ReadFile(dir / "out"), expected);
            }
        }
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    static const char* const modes[] = {"ECB", "CBC", "CFB"};
    return std::string(info.param.cipher->Name) + "_" + modes[info.param.mode];
}

INSTANTIATE_TEST_SUITE_P(EveryCipherAndMode, ThreadedFilePass, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace morvane::test
