#include "job/FileJob.h"

#include "job/ReadBack.h"
#include "job/Refusals.h"
#include "platform/rtl/WipeMemory.h"
#include "xor/XorFileCipher.h"

namespace morvane {

TJobSettings::~TJobSettings() { WipeString(Key); }

TFileJob::TFileJob(const TCipherInfo& cipher, bool encrypt, std::string source, std::string output,
                   TJobSettings settings)
    : cipher_(cipher),
      encrypt_(encrypt),
      source_(std::move(source)),
      output_(std::move(output)),
      settings_(std::move(settings)) {}

// Pass 0 is the forward pass, pass 1 the read-back; with no read-back the
// forward pass is the whole job.
void TFileJob::Progress(std::uint64_t done, std::uint64_t total, int pass) const {
    if (!OnProgress) return;
    if (!WipeSource) return OnProgress(done, total);
    OnProgress(static_cast<std::uint64_t>(pass) * total + done, 2 * total);
}

void TFileJob::Configure(TCrypto& cipher, const std::string& from, const std::string& to) const {
    cipher.SetInputType(SourceFile);
    cipher.SetInputFilePath(from);
    cipher.SetOutputFilePath(to);
    cipher.SetKey(settings_.Key);
    cipher.SetCipherMode(settings_.Mode);
    cipher.SetIVector(settings_.IVector);
    cipher.Threads = settings_.Threads;
}

// One pass on a fresh component: the whole job for the command line, the
// read-back for everyone.
void TFileJob::Transform(bool encrypt, const std::string& from, const std::string& to, int pass) {
    auto progress = [this, pass](std::uint64_t done, std::uint64_t total) { Progress(done, total, pass); };
    if (cipher_.Kind == TCipherKind::XorFile) {
        TRefusals refusals;
        TCrypt crypt(refusals);
        crypt.SetKeyValidation(false);
        crypt.SetPassword(settings_.Key);
        crypt.SetInputFile(from);
        refusals.ThrowIfRefused();
        crypt.SetOutputFile(to);
        crypt.SetSecurityLevel(settings_.Level);
        crypt.OnProgress = progress;
        const bool done = crypt.CryptFile();
        refusals.ThrowIfRefused();
        if (!done) throw Exception("The file was not processed");
        return;
    }
    const auto cipher = cipher_.Make(settings_.Rounds);
    Configure(*cipher, from, to);
    cipher->OnProgress = progress;
    encrypt ? cipher->Encrypt(false) : cipher->Decrypt(false);
}

void TFileJob::Run() {
    Transform(encrypt_, source_, output_, 0);
    Finish();
}

void TFileJob::Run(TCrypto& configured) {
    configured.OnProgress = [this](std::uint64_t done, std::uint64_t total) { Progress(done, total, 0); };
    try {
        encrypt_ ? configured.Encrypt(false) : configured.Decrypt(false);
    } catch (...) {
        configured.OnProgress = nullptr;
        throw;
    }
    configured.OnProgress = nullptr;
    Finish();
}

bool TFileJob::Run(TCrypt& configured) {
    configured.OnProgress = [this](std::uint64_t done, std::uint64_t total) { Progress(done, total, 0); };
    bool done = false;
    try {
        done = configured.CryptFile();
    } catch (...) {
        configured.OnProgress = nullptr;
        throw;
    }
    configured.OnProgress = nullptr;
    if (done) Finish();
    return done;
}

// The source is wiped only once the output has been read back to it.
void TFileJob::Finish() {
    if (!WipeSource) return;
    CheckReadsBack(source_, output_,
                   [this](const std::string& from, const std::string& to) { Transform(!encrypt_, from, to, 1); });
    if (Wiper == nullptr) throw Exception("No wiper to destroy the source with");
    Wiper->Wipe(source_);
}

}  // namespace morvane
