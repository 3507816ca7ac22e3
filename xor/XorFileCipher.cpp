#include "xor/XorFileCipher.h"

#include <optional>
#include <vector>

#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"
#include "platform/rtl/WipeMemory.h"
#include "xor/KeyStream.h"

namespace morvane {

namespace {

// Reads of 64 KiB: the key stream runs on across reads, so the size leaves
// no trace in the output, and each system call costs about as much as
// transforming 4 KiB.
constexpr std::size_t TransferSize = 64 * 1024;

std::string_view FirstChars(std::string_view text) { return text.substr(0, MaxPasswordLength); }

// The file can be opened as a source; it is closed again at once.
bool FileIsValid(const std::string& path) { return TUntypedFile::TrySource(path) == 0; }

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
    else if (!OutputSink && FOutputFile.empty()) refusal = "Must set an output file in Component CryptIt.";
    else if (!OutputSink && SameFile(FInputFile, FOutputFile)) refusal = "Cannot overwrite InputFile.";
    if (refusal != nullptr) {
        dialogs_.ShowError(refusal);
        return false;
    }

    TXorKeyStream stream(FPassword.View(), FSecurityLevel);
    TUntypedFile source;
    source.ResetSource(FInputFile);  // before the output exists: a missing source leaves it untouched
    std::optional<TSafeOutput> output;
    if (!OutputSink) output.emplace(FOutputFile);
    const std::uint64_t total = source.FileSize();
    std::uint64_t done = 0;
    std::vector<std::uint8_t> buffer(TransferSize);

    for (;;) {
        const std::size_t n = source.BlockRead(buffer.data(), buffer.size());
        stream.Apply(buffer.data(), n);
        if (OnOutput) OnOutput(buffer.data(), n);
        OutputSink ? OutputSink(buffer.data(), n) : output->Write(buffer.data(), n);
        done += n;
        if (OnProgress) OnProgress(done, total);
        if (n < buffer.size()) break;  // BlockRead comes back short only at the end
    }

    source.CheckReadWhole();
    source.Close();
    if (output) output->Commit();
    return true;
}

}  // namespace morvane
