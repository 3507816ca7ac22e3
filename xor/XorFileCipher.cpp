#include "xor/XorFileCipher.h"

#include <vector>

#include "platform/rtl/FilePipeline.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"
#include "xor/KeyStream.h"

namespace morvane {

namespace {

std::string_view FirstChars(std::string_view text) { return text.substr(0, MaxPasswordLength); }

// The file can be opened for reading and writing; it is closed again at once.
bool FileIsValid(const std::string& path) {
    TUntypedFile file;
    if (file.TryReset(path) != 0) return false;
    file.Close();
    return true;
}

}  // namespace

TCrypt::TCrypt(IDialogs& dialogs) : dialogs_(dialogs) {}

void TCrypt::SetPassword(std::string_view value) {
    value = FirstChars(value);
    if (FKeyValidation) {
        const std::string again = dialogs_.InputBox("Verify Password", "Enter key again for verification", "", true);
        if (FirstChars(again) != value) {
            dialogs_.ShowError("Passwords did not match.");
            return;
        }
    }
    FPassword.Assign(value);
}

void TCrypt::SetInputFile(const std::string& path) {
    if (!FileIsValid(path)) {
        dialogs_.ShowError("Input file not valid.");
        return;
    }
    FInputFile = path;
}

bool TCrypt::CryptFile() {
    const char* refusal = nullptr;
    if (FPassword.Empty()) refusal = "Must set a password in Component CryptIt.";
    else if (FInputFile.empty()) refusal = "Must set an input file in Component CryptIt.";
    else if (FOutputFile.empty()) refusal = "Must set an output file in Component CryptIt.";
    else if (SameFile(FInputFile, FOutputFile)) refusal = "Cannot overwrite InputFile.";
    if (refusal != nullptr) {
        dialogs_.ShowError(refusal);
        return false;
    }

    TXorKeyStream stream(FPassword.View(), FSecurityLevel);
    TUntypedFile source;
    source.Reset(FInputFile);  // before the output exists: a missing source leaves it untouched
    TSafeOutput output(FOutputFile);
    const std::uint64_t total = source.FileSize();

    // The key stream runs on across buffers, so their size leaves no trace
    // in the output; reading and writing overlap the key stream.
    TFilePipeline pipeline;
    pipeline.ReadAhead = source.IsRegular();
    pipeline.Read = [&source](void* buffer, std::size_t count) { return source.BlockRead(buffer, count); };
    pipeline.Write = [&output](const void* buffer, std::size_t count) { output.Write(buffer, count); };
    pipeline.Serial = [&stream](std::uint8_t* data, std::size_t n) { stream.Apply(data, n); };
    pipeline.Progress = [this, total](std::uint64_t done) {
        if (OnProgress) OnProgress(done, total);
    };
    pipeline.Run();

    source.Close();
    output.Commit();
    return true;
}

}  // namespace morvane
