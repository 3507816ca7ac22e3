#include "xor/XorFileCipher.h"

#include <optional>
#include <vector>

#include "platform/rtl/FilePipeline.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeOutput.h"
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
    if (!FileIsValid(path, ReadOnlySource)) {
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
    else if (!OutputSink && SameFile(FInputFile, FOutputFile)) refusal = "Cannot overwrite InputFile.";
    if (refusal != nullptr) {
        dialogs_.ShowError(refusal);
        return false;
    }

    TXorKeyStream stream(FPassword.View(), FSecurityLevel);
    TUntypedFile source;
    source.ResetSource(FInputFile, ReadOnlySource);  // before the output exists: a missing source leaves it untouched
    std::optional<TSafeOutput> output;
    if (!OutputSink) output.emplace(FOutputFile);
    if (output && source.IsRegular()) output->KeepModeOf(source.Handle());
    const std::uint64_t total = source.FileSize();

    // The key stream runs on across buffers, so their size leaves no trace
    // in the output; reading and writing overlap the key stream.
    TFilePipeline pipeline;
    pipeline.ReadAhead = source.IsRegular();
    if (source.IsRegular()) pipeline.Size = total;
    pipeline.Read = [&source](void* buffer, std::size_t count) { return source.BlockRead(buffer, count); };
    pipeline.Write = [this, &output](const void* buffer, std::size_t count) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        if (OnOutput) OnOutput(bytes, count);
        OutputSink ? OutputSink(bytes, count) : output->Write(bytes, count);
    };
    pipeline.Serial = [&stream](std::uint8_t* data, std::size_t n) { stream.Apply(data, n); };
    pipeline.Progress = [this, total](std::uint64_t done) {
        if (OnProgress) OnProgress(done, total);
    };
    const TFilePipeline::TResult result = pipeline.Run();

    source.CheckReadWhole(result.Read);
    source.Close();
    if (output) output->Commit();
    return true;
}

}  // namespace morvane
