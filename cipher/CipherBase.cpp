#include "cipher/CipherBase.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cipher/Dispatch.h"
#include "cipher/modes/BlockXorDispatch.h"
#include "platform/rtl/FilePass.h"
#include "platform/rtl/Hardening.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

// The key and the chunk of plain text live in the object: keep it out of swap.
TCrypto::TCrypto() { LockMemory(this, sizeof(TCrypto)); }

// Besides the key text, the last chunk (plain or cipher text), the last
// block and the chaining value are cleared: nothing of a run stays in the
// memory the component gives back.
TCrypto::~TCrypto() {
    FKey.Wipe();
    WipeMemory(DataBuffer, sizeof DataBuffer);
    WipeMemory(BlockBuffer, sizeof BlockBuffer);
    if (FeedbackRegister) WipeMemory(FeedbackRegister.get(), BlockSize);
    UnlockMemory(this, sizeof(TCrypto));
}

void TCrypto::Encrypt(bool KeepSetup) { Run(true, KeepSetup); }
void TCrypto::Decrypt(bool KeepSetup) { Run(false, KeepSetup); }

void TCrypto::Run(bool encrypt, bool KeepSetup) {
    CpuLevel();  // refuses a MORVANE_CPU_LEVEL that names no level, before any work
    FEncrypting = encrypt;
    const bool chained = (FCipherMode == CBCMode || FCipherMode == CFBMode) && BlockSize != 0;
    if (!KeepSetup) {
        SetupKey();
        if (chained) SetupRegister();
    } else if (chained && !FeedbackRegister) {
        throw ECryptoError("No chaining register is set up: the first call must not keep the set-up");
    }

    switch (FInputType) {
        case SourceFile: FilePass(encrypt); break;
        case SourceByteArray:
            if (FInputLength > ChunkSize) throw ECryptoError("InputLength exceeds 4096 bytes");
            if (OutputPointer == nullptr || (FInputLength > 0 && InputPointer == nullptr))
                throw ECryptoError("InputPointer and OutputPointer must be set");
            std::memmove(DataBuffer, InputPointer, FInputLength);
            encrypt ? EncryptData() : DecryptData();
            break;
        case SourceString:
            if (!encrypt) break;
            if (OutputPointer == nullptr) throw ECryptoError("OutputPointer must be set");
            {
                const std::string copy(FInputString.View());
                FInputLength = static_cast<std::uint16_t>(copy.size());
                InputPointer = reinterpret_cast<const std::uint8_t*>(copy.data());
                std::memcpy(DataBuffer, InputPointer, FInputLength);
                try {
                    EncryptData();
                } catch (...) {
                    InputPointer = nullptr;
                    throw;
                }
                InputPointer = nullptr;  // the copy is gone
            }
            break;
    }
}

void TCrypto::SetupRegister() {
    if (BlockSize == 0) return;
    if (FIVector.Empty()) {
        TRandom random;
        random.Randomize();
        std::string iv(BlockSize, '\0');
        for (auto& c : iv) c = static_cast<char>(33 + random.Random(93));  // "!" to "}"
        FIVector.Assign(iv);
    }
    if (!FeedbackRegister) FeedbackRegister = std::make_unique<std::uint8_t[]>(BlockSize);
    for (std::size_t i = 0; i < BlockSize; ++i) FeedbackRegister[i] = i < FIVector.Length() ? FIVector.Byte(i) : 0;
}

void TCrypto::FilePass(bool encrypt) {
    if (!OutputSink &&
        (InputHandle >= 0 ? SameFile(InputHandle, FOutputFilePath) : SameFile(FInputFilePath, FOutputFilePath)))
        throw EGeneralFuckUp(SameFileMessage);
    const TFilePass pass{FInputFilePath, FOutputFilePath, ReadOnlySource, OutputSink,
                         OnOutput,       OnProgress,      InputHandle,    ReplaceOutput};
    if (!BatchSlotsThreadSafe()) return ChunkPass(encrypt, pass);

    // The pipeline cuts the stream at multiples of ChunkSize and pads only
    // the end, so its output is byte for byte that of a pass through
    // DataBuffer one chunk at a time.
    TFilePipeline pipeline;
    pipeline.Granule = ChunkSize;
    pipeline.Threads = Threads != 0 ? Threads : TFilePipeline::AvailableCores();
    SetUpPipeline(pipeline, encrypt);
    const TFilePipeline::TResult result = RunFilePass(pass, pipeline);

    // What a chunk-by-chunk pass leaves: the register, the last chunk's
    // processed length (0 after a whole last chunk) and the pointers.
    const bool decryptChained = !encrypt && (FCipherMode == CBCMode || FCipherMode == CFBMode) && BlockSize != 0;
    if (decryptChained) std::memcpy(FeedbackRegister.get(), pipeline.Context.data(), BlockSize);
    std::size_t last = static_cast<std::size_t>(result.Read % ChunkSize);
    if (BlockSize != 0 && FCipherMode != CFBMode) last = (last + BlockSize - 1) / BlockSize * BlockSize;
    FInputLength = static_cast<std::uint16_t>(last);
    InputPointer = DataBuffer;
    OutputPointer = DataBuffer;
}

// The file pass as the base always had it: each chunk read into DataBuffer
// and put through EncryptData or DecryptData, which may pad it, in stream
// order on this thread.
void TCrypto::ChunkPass(bool encrypt, const TFilePass& pass) {
    RunFilePassByChunks(pass, DataBuffer, ChunkSize, [this, encrypt](std::size_t n) -> std::size_t {
        FInputLength = static_cast<std::uint16_t>(n);
        InputPointer = DataBuffer;
        OutputPointer = DataBuffer;
        encrypt ? EncryptData() : DecryptData();
        return FInputLength;
    });
}

// The transform of each mode: in parallel where every block depends only on
// the input (ECB both ways, CBC and CFB decryption), serially otherwise.
void TCrypto::SetUpPipeline(TFilePipeline& p, bool encrypt) {
    const std::size_t bs = BlockSize;
    if (bs == 0) {
        p.Serial = [this, encrypt](std::uint8_t* data, std::size_t n) { StreamRun(encrypt, data, n); };
        return;
    }
    if (FCipherMode != CFBMode) p.PadTo = bs;
    switch (FCipherMode) {
        case ECBMode:
            p.Segment = [this, encrypt, bs](std::uint8_t* data, std::size_t n, std::uint64_t, const std::uint8_t*) {
                encrypt ? EncipherBlocks(data, n / bs) : DecipherBlocks(data, n / bs);
            };
            return;
        case CBCMode:
            if (encrypt) {
                p.Serial = [this, bs](std::uint8_t* data, std::size_t n) {
                    EncipherCBC(data, n / bs, FeedbackRegister.get());
                };
                return;
            }
            p.Context.assign(FeedbackRegister.get(), FeedbackRegister.get() + bs);
            p.Segment = [this, bs](std::uint8_t* data, std::size_t n, std::uint64_t, const std::uint8_t* before) {
                std::uint8_t reg[sizeof BlockBuffer];
                std::memcpy(reg, before, bs);
                DecipherCBC(data, n / bs, reg);
            };
            return;
        case CFBMode:
            if (encrypt) {
                p.Serial = [this, bs](std::uint8_t* data, std::size_t n) {
                    EncipherCFB(data, n / bs, FeedbackRegister.get());
                    CFBTail(data + n / bs * bs, n % bs, true);
                };
                return;
            }
            p.Context.assign(FeedbackRegister.get(), FeedbackRegister.get() + bs);
            p.Segment = [this, bs](std::uint8_t* data, std::size_t n, std::uint64_t, const std::uint8_t* before) {
                std::uint8_t reg[sizeof BlockBuffer];
                std::memcpy(reg, before, bs);
                DecipherCFB(data, n / bs, reg);
                // A short last segment: the first bytes of E(the last ciphertext block).
                if (const std::size_t tail = n % bs; tail != 0) {
                    EncipherBlocks(reg, 1);
                    for (std::size_t i = 0; i < tail; ++i) data[n / bs * bs + i] ^= reg[i];
                }
            };
            return;
    }
}

void TCrypto::StreamRun(bool encrypt, std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const std::size_t n = std::min(length, ChunkSize);
        std::memcpy(DataBuffer, data, n);
        FInputLength = static_cast<std::uint16_t>(n);
        InputPointer = DataBuffer;
        OutputPointer = DataBuffer;
        encrypt ? EncryptData() : DecryptData();
        std::memcpy(data, DataBuffer, n);
        data += n;
        length -= n;
    }
}

void TCrypto::EncryptData() {
    switch (FCipherMode) {
        case ECBMode: EncryptECB(); break;
        case CBCMode: EncryptCBC(); break;
        case CFBMode: EncryptCFB(); break;
    }
}

void TCrypto::DecryptData() {
    switch (FCipherMode) {
        case ECBMode: DecryptECB(); break;
        case CBCMode: DecryptCBC(); break;
        case CFBMode: DecryptCFB(); break;
    }
}

void TCrypto::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, data += BlockSize) {
        std::memcpy(BlockBuffer, data, BlockSize);
        EncipherBlock();
        std::memcpy(data, BlockBuffer, BlockSize);
    }
}

void TCrypto::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, data += BlockSize) {
        std::memcpy(BlockBuffer, data, BlockSize);
        DecipherBlock();
        std::memcpy(data, BlockBuffer, BlockSize);
    }
}

void TCrypto::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    for (std::size_t b = 0; b < count; ++b, data += BlockSize) {
        for (std::size_t i = 0; i < BlockSize; ++i) BlockBuffer[i] = data[i] ^ reg[i];
        EncipherBlock();
        std::memcpy(reg, BlockBuffer, BlockSize);
        std::memcpy(data, BlockBuffer, BlockSize);
    }
}

void TCrypto::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    for (std::size_t b = 0; b < count; ++b, data += BlockSize) {
        std::memcpy(BlockBuffer, reg, BlockSize);
        EncipherBlock();
        for (std::size_t i = 0; i < BlockSize; ++i) reg[i] = data[i] ^= BlockBuffer[i];
    }
}

// Pieces of a run are handled through a copy of their ciphertext on the
// stack, so that the output may overwrite the input.
namespace {

constexpr std::size_t PieceBytes = 4096;

// dst[i] ^= src[i] for n bytes (cipher/modes/BlockXorDispatch.h); the two
// do not overlap.
inline void XorInto(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    Widest<BlockXorKernels>().Run(dst, src, n);
}

}  // namespace

void TCrypto::DecipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    alignas(64) std::uint8_t cipher[PieceBytes];
    const std::size_t bs = BlockSize;
    const std::size_t perPiece = PieceBytes / bs;
    while (count > 0) {
        const std::size_t n = std::min(count, perPiece);
        const std::size_t bytes = n * bs;
        std::memcpy(cipher, data, bytes);
        DecipherBlocks(data, n);
        // P[i] = D(C[i]) ^ C[i-1], with C[-1] the register.
        XorInto(data, reg, bs);
        XorInto(data + bs, cipher, bytes - bs);
        std::memcpy(reg, cipher + bytes - bs, bs);
        data += bytes;
        count -= n;
    }
}

void TCrypto::DecipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    // The ciphertext shifted by one block is copied in at a 64-byte boundary.
    alignas(64) std::uint8_t room[PieceBytes + 64];
    std::uint8_t* const stream = room + 64 - BlockSize;
    const std::size_t bs = BlockSize;
    const std::size_t perPiece = PieceBytes / bs;
    while (count > 0) {
        const std::size_t n = std::min(count, perPiece);
        const std::size_t bytes = n * bs;
        // The key stream of block i is E(C[i-1]), with C[-1] the register.
        std::memcpy(stream, reg, bs);
        std::memcpy(stream + bs, data, bytes - bs);
        std::memcpy(reg, data + bytes - bs, bs);
        EncipherBlocks(stream, n);
        XorInto(data, stream, bytes);
        data += bytes;
        count -= n;
    }
}

void TCrypto::Pad() {
    while (FInputLength % BlockSize != 0) DataBuffer[FInputLength++] = 0;
}

// The data passes work in place at OutputPointer: the chunk moves there
// first (memmove, since a byte array's output may overlap DataBuffer).
void TCrypto::EncryptECB() {
    Pad();
    if (OutputPointer != DataBuffer) std::memmove(OutputPointer, DataBuffer, FInputLength);
    EncipherBlocks(OutputPointer, FInputLength / BlockSize);
}

void TCrypto::DecryptECB() {
    Pad();
    if (OutputPointer != DataBuffer) std::memmove(OutputPointer, DataBuffer, FInputLength);
    DecipherBlocks(OutputPointer, FInputLength / BlockSize);
}

void TCrypto::EncryptCBC() {
    Pad();
    if (OutputPointer != DataBuffer) std::memmove(OutputPointer, DataBuffer, FInputLength);
    EncipherCBC(OutputPointer, FInputLength / BlockSize, FeedbackRegister.get());
}

void TCrypto::DecryptCBC() {
    Pad();
    if (OutputPointer != DataBuffer) std::memmove(OutputPointer, DataBuffer, FInputLength);
    DecipherCBC(OutputPointer, FInputLength / BlockSize, FeedbackRegister.get());
}

void TCrypto::UpdateRegister(const std::uint8_t* cipher, std::size_t n) {
    std::uint8_t* const r = FeedbackRegister.get();
    std::memmove(r, r + n, BlockSize - n);
    std::memcpy(r + BlockSize - n, cipher, n);
}

// A last segment of n < BlockSize bytes at `out`, in place.
void TCrypto::CFBTail(std::uint8_t* out, std::size_t n, bool encrypt) {
    if (n == 0) return;
    std::memcpy(BlockBuffer, FeedbackRegister.get(), BlockSize);
    EncipherBlock();
    std::uint8_t cipher[sizeof BlockBuffer];
    if (!encrypt) std::memcpy(cipher, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] ^= BlockBuffer[i];
    if (encrypt) std::memcpy(cipher, out, n);
    UpdateRegister(cipher, n);
}

void TCrypto::EncryptCFB() {
    if (OutputPointer != DataBuffer) std::memmove(OutputPointer, DataBuffer, FInputLength);
    const std::size_t whole = FInputLength / BlockSize;
    EncipherCFB(OutputPointer, whole, FeedbackRegister.get());
    CFBTail(OutputPointer + whole * BlockSize, FInputLength - whole * BlockSize, true);
}

void TCrypto::DecryptCFB() {
    if (OutputPointer != DataBuffer) std::memmove(OutputPointer, DataBuffer, FInputLength);
    const std::size_t whole = FInputLength / BlockSize;
    DecipherCFB(OutputPointer, whole, FeedbackRegister.get());
    CFBTail(OutputPointer + whole * BlockSize, FInputLength - whole * BlockSize, false);
}

}  // namespace morvane
