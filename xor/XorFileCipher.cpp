#include "xor/XorFileCipher.h"

#include "platform/rtl/FilePass.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/UntypedFile.h"
#include "platform/rtl/WipeMemory.h"
#include "xor/KeyStream.h"

namespace morvane {

namespace {

std::string_view FirstChars(std::string_view text) { return text.substr(0, MaxPasswordLength); }

// The file can be opened as a source; it is closed again at once.
bool FileIsValid(const std::string& path, bool readOnly) { return TUntypedFile::TrySource(path, readOnly) == 0; }

}  // namespace

TCrypt::TCrypt(IDialogs& dialogs) : dialogs_(dialogs) {}

void TCrypt::SetPassword(std::string_view value) {
    value = FirstChars(value);
    if (FKeyValidation) {
        std::string again = dialogs_.InputBox("Verify Password", "Enter key again for verification", "", true);
        const bool same = FirstChars(again) == value;
        WipeString(again);
        if (!same) {
            dialogs_.ShowError("Passwords did not match.");
            return;
        }
    }
    FPassword.Assign(value);
}

void TCrypt::SetInputFile(const std::string& path) {
    if (InputHandle < 0 && !FileIsValid(path, ReadOnlySource)) {
        dialogs_.ShowError("Input file not valid.");
        return;
    }
    FInputFile = path;
}

bool TCrypt::CryptFile() {
    const char* refusal = nullptr;
    if (FPassword.Empty()) refusal = "Must set a password in Component CryptIt.";
    else if (FInputFile.empty()) refusal = "Must set an input file in Component CryptIt.";
    else if (!OutputSink && FOutputFile.empty()) refusal = "Must set an output file in Component CryptIt.";
    else if (!OutputSink && (InputHandle >= 0 ? SameFile(InputHandle, FOutputFile) : SameFile(FInputFile, FOutputFile)))
        refusal = "Cannot overwrite InputFile.";
    if (refusal != nullptr) {
        dialogs_.ShowError(refusal);
        return false;
    }

    TXorKeyStream stream(FPassword.View(), FSecurityLevel);
    TFilePipeline pipeline;
    pipeline.Threads = Threads != 0 ? Threads : TFilePipeline::AvailableCores();
    // Every byte is the input byte XOR the key stream at its offset, and the
    // stream can start anywhere, so the segments run on every core at once.
    pipeline.Segment = [&stream](std::uint8_t* data, std::size_t n, std::uint64_t offset, const std::uint8_t*) {
        stream.ApplyAt(offset, data, n);
    };
    RunFilePass({FInputFile, FOutputFile, ReadOnlySource, OutputSink, OnOutput, OnProgress, InputHandle, ReplaceOutput},
                pipeline);
    return true;
}

}  // namespace morvane
