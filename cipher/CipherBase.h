// Cryptcon: TCrypto, the base of the cipher components.
//
// It holds everything that is not the algorithm: the published properties,
// reading the input (a file, a byte array or a string), cutting a file into
// chunks of 4096 bytes and a chunk into blocks of BlockSize bytes, the
// chaining modes, the initialisation vector and writing the output.
//
// A block cipher overrides SetupKey, EncipherBlock and DecipherBlock; for
// speed it may also take whole runs of ECB blocks through EncipherBlocks and
// DecipherBlocks. A stream cipher overrides EncryptData and DecryptData.
// A file pass runs those batch slots on several threads only for a class
// that declares them fit for it (BatchSlotsThreadSafe); any other goes
// chunk by chunk through EncryptData and DecryptData on the caller's thread.
//
// Output layout. The output is the cipher output alone: no header, length,
// IV or check value. ECB and CBC extend the source with zero bytes to whole
// blocks (C[i] = E(P[i]), CBC: C[i] = E(P[i] ^ C[i-1]), C[0] = IV); CFB is
// full-block feedback and keeps the length (C[i] = P[i] ^ E(C[i-1]), the
// last short segment uses the first bytes of E). Decryption removes no
// padding. Since 4096 is a multiple of every block size, only the last chunk
// is ever padded and the chunking leaves no trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cipher/CryptoErrors.h"
#include "platform/rtl/ByteSink.h"
#include "platform/rtl/ShortString.h"

namespace morvane {

class TFilePipeline;
struct TFilePass;

enum TSourceType : std::uint8_t { SourceFile, SourceByteArray, SourceString };
enum TCipherMode : std::uint8_t { ECBMode, CBCMode, CFBMode };

class TCrypto {
public:
    static constexpr std::size_t ChunkSize = 4096;

    virtual ~TCrypto();
    TCrypto(const TCrypto&) = delete;
    TCrypto& operator=(const TCrypto&) = delete;

    // With KeepSetup false, first SetupKey and, in CBC and CFB, the register
    // from IVector; with true, the schedule and register of the previous call
    // go on, so successive calls continue one chained stream.
    void Encrypt(bool KeepSetup);
    // Decrypt of a SourceString runs the set-up and processes nothing.
    void Decrypt(bool KeepSetup);

    // Published properties. Key, IVector and InputString are short strings
    // (cut at 255 characters) in the 8-bit character set; paths are never cut.
    void SetKey(std::string_view key) { FKey.Assign(key); }
    TSourceType InputType() const { return FInputType; }
    void SetInputType(TSourceType type) { FInputType = type; }
    const std::string& InputFilePath() const { return FInputFilePath; }
    void SetInputFilePath(std::string path) { FInputFilePath = std::move(path); }
    const std::string& OutputFilePath() const { return FOutputFilePath; }
    void SetOutputFilePath(std::string path) { FOutputFilePath = std::move(path); }
    std::string_view InputString() const { return FInputString.View(); }
    void SetInputString(std::string_view text) { FInputString.Assign(text); }
    std::uint16_t InputLength() const { return FInputLength; }
    void SetInputLength(std::uint16_t length) { FInputLength = length; }
    TCipherMode CipherMode() const { return FCipherMode; }
    void SetCipherMode(TCipherMode mode) { FCipherMode = mode; }
    std::string_view IVector() const { return FIVector.View(); }
    void SetIVector(std::string_view iv) { FIVector.Assign(iv); }

    // Public fields. For a byte array the caller points InputPointer at the
    // input (InputLength bytes, at most 4096) and OutputPointer at room for
    // InputLength rounded up to whole blocks; the result length ends in
    // InputLength. After a file pass both designate DataBuffer.
    const std::uint8_t* InputPointer = nullptr;
    std::uint8_t* OutputPointer = nullptr;

    // Called during a file pass, after each segment of the pipeline, with
    // the source bytes done and the source size (0 when unknown); in order,
    // on the thread that called Encrypt or Decrypt. It may raise EAbort to
    // stop the pass; the output is then not created.
    std::function<void(std::uint64_t done, std::uint64_t total)> OnProgress;

    // Open a regular source for reading only. Off, as the windows have it, a
    // read-only source is refused with "File access denied"; the command
    // line turns it on. Other sources (pipes, devices) are always only read.
    bool ReadOnlySource = false;

    // Threads for the modes that run in parallel in a file pass (ECB both
    // ways, CBC and CFB decryption); 0: every core the process may use.
    unsigned Threads = 0;

    // When 0 or more, a file pass reads this open descriptor (standard
    // input) from where it stands instead of opening InputFilePath, which
    // then only names it in messages. The descriptor stays open.
    int InputHandle = -1;

    // Off: the output must be a new file, also at the end of the pass; one
    // that appeared meanwhile is kept and EOutputExistsError raised.
    bool ReplaceOutput = true;

    // When set, a file pass hands its output here, piece by piece, instead
    // of writing OutputFilePath (which is then neither compared nor touched);
    // in order and one piece at a time, though perhaps on another thread of
    // the pass, as OnOutput.
    TByteSink OutputSink;
    // When set, sees every piece of a file pass's output as it goes out.
    TByteSink OnOutput;

protected:
    TCrypto();

    // The virtual slots, in this order.
    virtual void EncipherBlock() = 0;  // the first BlockSize bytes of BlockBuffer, in place
    virtual void DecipherBlock() = 0;
    virtual void SetupKey() = 0;  // key schedule from FKey (and the subclass's settings)
    virtual void EncryptData();   // the first InputLength bytes of DataBuffer -> OutputPointer
    virtual void DecryptData();

    // ECB over `count` whole blocks at `data`, in place. The defaults pass
    // each block through BlockBuffer; every block cipher overrides them to
    // work on the run directly, touching nothing of the component but its
    // key schedule, so that they may run on several threads at once.
    virtual void EncipherBlocks(std::uint8_t* data, std::size_t count);
    virtual void DecipherBlocks(std::uint8_t* data, std::size_t count);

    // Serial CBC and CFB encryption of `count` whole blocks at `data`, in
    // place; `reg` (BlockSize bytes) holds the chaining value on entry and
    // the last ciphertext block on return. The defaults go through
    // EncipherBlock; a cipher overrides them with a loop that keeps the
    // chaining value in registers (see cipher/modes/Chaining.h).
    virtual void EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg);
    virtual void EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg);

    // CBC and CFB decryption of whole blocks in place, with `reg` as above.
    // Both run the run through DecipherBlocks or EncipherBlocks and combine
    // it with the ciphertext shifted by one block, so they are as fast and
    // as thread-safe as those.
    void DecipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg);
    void DecipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg);

    // A stream cipher's data pass over a run of any length in place, for the
    // file pass. The default goes through DataBuffer and EncryptData or
    // DecryptData a chunk at a time; a stream cipher overrides it to work on
    // the run directly.
    virtual void StreamRun(bool encrypt, std::uint8_t* data, std::size_t length);

    // True for a class whose batch slots (EncipherBlocks, DecipherBlocks,
    // EncipherCBC, EncipherCFB, StreamRun) give what EncryptData and
    // DecryptData would and, but for the serial ones, touch nothing of the
    // component besides its key schedule. Only then does a file pass use
    // them, on several threads. The default, false, keeps the contract for
    // a subclass that overrides only the block slots, which all share
    // BlockBuffer, or the data passes.
    virtual bool BatchSlotsThreadSafe() const { return false; }

    // True while Encrypt runs (SetupKey may refuse a key only for encryption).
    bool Encrypting() const { return FEncrypting; }

    TShortString FKey;
    std::unique_ptr<std::uint8_t[]> FeedbackRegister;  // BlockSize bytes; null until CBC/CFB set-up
    std::uint8_t DataBuffer[ChunkSize + 1] = {};
    std::uint8_t BlockBuffer[65] = {};
    std::uint8_t BlockSize = 0;

private:
    void Run(bool encrypt, bool KeepSetup);
    void SetupRegister();
    void FilePass(bool encrypt);
    void ChunkPass(bool encrypt, const TFilePass& pass);
    void Pad();
    void EncryptECB();
    void DecryptECB();
    void EncryptCBC();
    void DecryptCBC();
    void EncryptCFB();
    void DecryptCFB();
    void UpdateRegister(const std::uint8_t* cipher, std::size_t n);
    void CFBTail(std::uint8_t* data, std::size_t n, bool encrypt);
    void SetUpPipeline(TFilePipeline& pipeline, bool encrypt);

    TShortString FIVector;
    TSourceType FInputType = SourceFile;
    TCipherMode FCipherMode = ECBMode;
    std::string FInputFilePath;
    std::string FOutputFilePath;
    TShortString FInputString;
    std::uint16_t FInputLength = 0;
    bool FEncrypting = false;
};

}  // namespace morvane
