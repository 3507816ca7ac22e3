#include "cipher/CipherBase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/Paths.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"

namespace morvane {

TCrypto::~TCrypto() { FKey.Wipe(); }

void TCrypto::Encrypt(bool KeepSetup) { Run(true, KeepSetup); }
void TCrypto::Decrypt(bool KeepSetup) { Run(false, KeepSetup); }

void TCrypto::Run(bool encrypt, bool KeepSetup) {
    FEncrypting = encrypt;
    if (!KeepSetup) {
        SetupKey();
        if (FCipherMode == CBCMode || FCipherMode == CFBMode) SetupRegister();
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
    if (SameFile(FInputFilePath, FOutputFilePath)) throw EGeneralFuckUp(SameFileMessage);

    TUntypedFile source;
    source.Reset(FInputFilePath);  // before the output exists: a missing source leaves it untouched
    TSafeOutput output(FOutputFilePath);
    const std::uint64_t total = source.FileSize();
    std::uint64_t done = 0;

    // The chunks pass through DataBuffer 4096 bytes at a time, as the data
    // passes expect; the files are read and written in larger blocks, which
    // saves most of the system calls.
    std::vector<std::uint8_t> in(IoBlockSize), out;
    out.reserve(IoBlockSize + ChunkSize);
    std::size_t have = 0, used = 0;
    bool atEnd = false;

    for (;;) {
        if (used == have && !atEnd) {
            have = source.BlockRead(in.data(), in.size());
            used = 0;
            atEnd = have < in.size();
        }
        const std::size_t n = std::min(ChunkSize, have - used);
        std::memcpy(DataBuffer, in.data() + used, n);
        used += n;
        FInputLength = static_cast<std::uint16_t>(n);
        InputPointer = DataBuffer;
        OutputPointer = DataBuffer;
        encrypt ? EncryptData() : DecryptData();
        out.insert(out.end(), DataBuffer, DataBuffer + FInputLength);
        done += n;

        const bool last = n != ChunkSize;  // a file of whole chunks ends with an empty one
        if (out.size() >= IoBlockSize || last) {
            output.Write(out.data(), out.size());
            out.clear();
            if (OnProgress) OnProgress(done, total);
        }
        if (last) break;
    }

    source.Close();
    output.Commit();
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

void TCrypto::Pad() {
    while (FInputLength % BlockSize != 0) DataBuffer[FInputLength++] = 0;
}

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
    std::uint8_t* const r = FeedbackRegister.get();
    for (std::size_t p = 0; p < FInputLength; p += BlockSize) {
        for (std::size_t i = 0; i < BlockSize; ++i) BlockBuffer[i] = DataBuffer[p + i] ^ r[i];
        EncipherBlock();
        std::memcpy(r, BlockBuffer, BlockSize);
        std::memcpy(OutputPointer + p, BlockBuffer, BlockSize);
    }
}

void TCrypto::DecryptCBC() {
    Pad();
    std::uint8_t* const r = FeedbackRegister.get();
    for (std::size_t p = 0; p < FInputLength; p += BlockSize) {
        std::memcpy(BlockBuffer, DataBuffer + p, BlockSize);
        DecipherBlock();
        for (std::size_t i = 0; i < BlockSize; ++i) BlockBuffer[i] ^= r[i];
        // The register takes the ciphertext before the output, which may be
        // the same bytes, is written.
        std::memcpy(r, DataBuffer + p, BlockSize);
        std::memcpy(OutputPointer + p, BlockBuffer, BlockSize);
    }
}

void TCrypto::UpdateRegister(const std::uint8_t* cipher, std::size_t n) {
    std::uint8_t* const r = FeedbackRegister.get();
    std::memmove(r, r + n, BlockSize - n);
    std::memcpy(r + BlockSize - n, cipher, n);
}

void TCrypto::EncryptCFB() {
    for (std::size_t p = 0; p < FInputLength;) {
        const std::size_t n = FInputLength - p < BlockSize ? FInputLength - p : BlockSize;
        std::memcpy(BlockBuffer, FeedbackRegister.get(), BlockSize);
        EncipherBlock();
        for (std::size_t i = 0; i < n; ++i) OutputPointer[p + i] = DataBuffer[p + i] ^ BlockBuffer[i];
        UpdateRegister(OutputPointer + p, n);
        p += n;
    }
}

void TCrypto::DecryptCFB() {
    std::uint8_t cipher[sizeof BlockBuffer];
    for (std::size_t p = 0; p < FInputLength;) {
        const std::size_t n = FInputLength - p < BlockSize ? FInputLength - p : BlockSize;
        std::memcpy(BlockBuffer, FeedbackRegister.get(), BlockSize);
        EncipherBlock();
        std::memcpy(cipher, DataBuffer + p, n);
        UpdateRegister(cipher, n);
        for (std::size_t i = 0; i < n; ++i) OutputPointer[p + i] = cipher[i] ^ BlockBuffer[i];
        p += n;
    }
}

}  // namespace morvane
