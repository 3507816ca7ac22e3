#include "job/FileJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "cipher/rc5/Rc5.h"
#include "job/ReadBack.h"
#include "job/Refusals.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/Hardening.h"
#include "platform/rtl/WipeMemory.h"
#include "wipe/Wipe.h"
#include "xor/XorFileCipher.h"

namespace morvane {

TJobSettings::~TJobSettings() { WipeString(Key); }

TFileJob::TFileJob(const TCipherInfo& cipher, bool encrypt, std::string source, std::string output,
                   const TJobSettings& settings)
    : cipher_(cipher), encrypt_(encrypt), source_(std::move(source)), output_(std::move(output)), settings_(settings) {
    LockMemory(settings_.Key.data(), settings_.Key.capacity());
}

TFileJob::~TFileJob() {
    const void* key = settings_.Key.data();
    const std::size_t size = settings_.Key.capacity();
    WipeString(settings_.Key);
    UnlockMemory(key, size);
}

// Pass 0 is the forward pass, pass 1 the read-back; with no read-back the
// forward pass is the whole job.
void TFileJob::Progress(std::uint64_t done, std::uint64_t total, int pass) const {
    if (!OnProgress) return;
    if (!WipeSource) return OnProgress(done, total);
    OnProgress(static_cast<std::uint64_t>(pass) * total + done, 2 * total);
}

namespace {

// Whether the first blocks of a regular source repeat, read at the place
// the pass starts from without moving it; a source that cannot be read
// again (a pipe) is taken not to. Only a regular file is opened for it: a
// FIFO's writer would take this reader for the pass's and go on, to find
// nobody once it closes, and opening a device may do something.
bool SourceRepeatsABlock(const std::string& path, int handle) {
    struct stat named {};
    if (handle < 0 && (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))) return false;
    const int fd = handle >= 0 ? handle : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;  // the pass reports it
    struct stat st {};
    std::vector<std::uint8_t> head;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = handle >= 0 ? ::lseek(fd, 0, SEEK_CUR) : 0;
        head.resize(TDistinctBlocks::MaxBlocks * TDistinctBlocks::BlockSize);
        head.resize(at < 0 ? 0 : ReadFullAt(fd, head.data(), head.size(), static_cast<std::uint64_t>(at)).Done);
    }
    if (handle < 0) ::close(fd);
    return RepeatsABlock(head.data(), head.size());
}

}  // namespace

TByteSink TFileJob::OutputWatcher() {
    if (encrypt_) return nullptr;
    TOutputLayout layout = TOutputLayout::Bytes;
    if (cipher_.Kind == TCipherKind::Block)
        layout = settings_.Mode == ECBMode ? TOutputLayout::Blocks : TOutputLayout::Chained;
    // Its fixed memory is asked for before the pass, as the pass's own is.
    try {
        judge_ = std::make_unique<TOutputJudge>(layout, *Magic, IvKnown);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    if (layout == TOutputLayout::Chained && SourceRepeatsABlock(source_, SourceHandle)) judge_->SetInputRepeatsBlocks();
    return [judge = judge_.get()](const std::uint8_t* data, std::size_t count) { judge->Add(data, count); };
}

// The judge lets go of the plain text it kept as soon as it has spoken.
void TFileJob::Judge() {
    if (!judge_) return;
    verdict_ = judge_->Verdict();
    judge_.reset();
}

std::function<void(std::uint64_t, std::uint64_t)> TFileJob::ForwardProgress() {
    return [this](std::uint64_t done, std::uint64_t total) { Progress(done, total, 0); };
}

void TFileJob::Apply(TCrypto& cipher, const std::string& from, const std::string& to) const {
    cipher.SetInputType(SourceFile);
    if (auto* rc5 = dynamic_cast<TRC5*>(&cipher)) rc5->SetRounds(settings_.Rounds);
    cipher.SetInputFilePath(from);
    cipher.SetOutputFilePath(to);
    cipher.SetKey(settings_.Key);
    cipher.SetCipherMode(settings_.Mode);
    cipher.SetIVector(settings_.IVector);
    cipher.Threads = settings_.Threads;
    cipher.ReadOnlySource = settings_.ReadOnlySource;
    cipher.ReplaceOutput = settings_.ReplaceOutput;
}

void TFileJob::Apply(TCrypt& crypt, const std::string& to) const {
    crypt.SetOutputFile(to);
    crypt.SetSecurityLevel(settings_.Level);
    crypt.Threads = settings_.Threads;
}

// One pass on a fresh component: the whole job for the command line, the
// read-back for everyone.
void TFileJob::Transform(bool encrypt, const std::string& from, const std::string& to, int pass, const TByteSink& sink,
                         const TByteSink& watcher, int handle) {
    auto progress = [this, pass](std::uint64_t done, std::uint64_t total) { Progress(done, total, pass); };
    if (cipher_.Kind == TCipherKind::XorFile) {
        TRefusals refusals;
        TCrypt crypt(refusals);
        crypt.SetKeyValidation(false);
        crypt.ReadOnlySource = settings_.ReadOnlySource;
        crypt.ReplaceOutput = settings_.ReplaceOutput;
        crypt.InputHandle = handle;
        crypt.SetPassword(settings_.Key);
        crypt.SetInputFile(from);
        refusals.ThrowIfRefused();
        Apply(crypt, to);
        crypt.OnProgress = progress;
        crypt.OutputSink = sink;
        crypt.OnOutput = watcher;
        const bool done = crypt.CryptFile();
        refusals.ThrowIfRefused();
        if (!done) throw Exception("The file was not processed");
        return;
    }
    const auto cipher = cipher_.Make(settings_.Rounds);
    Apply(*cipher, from, to);
    cipher->InputHandle = handle;
    cipher->OnProgress = progress;
    cipher->OutputSink = sink;
    cipher->OnOutput = watcher;
    encrypt ? cipher->Encrypt(false) : cipher->Decrypt(false);
}

void TFileJob::Run() {
    if (cipher_.Kind == TCipherKind::Block && settings_.Mode != ECBMode && settings_.IVector.empty())
        throw Exception("CBC and CFB need an IV: one made at random here would be lost");
    if ((OutputSink || SourceHandle >= 0) && WipeSource) throw Exception("A wipe needs an output file to read back");
    CheckBeforeForwardPass();
    Transform(encrypt_, source_, output_, 0, OutputSink, OutputWatcher(), SourceHandle);
    Judge();
    Finish();
}

namespace {

// Runs `pass` with the job's hooks on the caller's component, and takes
// them off again whatever happens.
template <class Component, class Pass>
auto WithHooks(Component& component, const std::function<void(std::uint64_t, std::uint64_t)>& progress,
               const TByteSink& watcher, Pass pass) {
    component.OnProgress = progress;
    component.OnOutput = watcher;
    struct Unhook {
        Component& c;
        ~Unhook() {
            c.OnProgress = nullptr;
            c.OnOutput = nullptr;
        }
    } unhook{component};
    return pass();
}

}  // namespace

void TFileJob::Run(TCrypto& component) {
    CheckBeforeForwardPass();
    Apply(component, source_, output_);
    WithHooks(component, ForwardProgress(), OutputWatcher(),
              [&] { encrypt_ ? component.Encrypt(false) : component.Decrypt(false); });
    settings_.IVector = component.IVector();  // the random one it made, if it did, for the read-back
    Judge();
    Finish();
}

bool TFileJob::Run(TCrypt& component) {
    CheckBeforeForwardPass();
    Apply(component, output_);
    const bool done = WithHooks(component, ForwardProgress(), OutputWatcher(), [&] { return component.CryptFile(); });
    if (!done) return false;
    Judge();
    Finish();
    return true;
}

// A source that could never be wiped (another hard link, a folder that
// keeps it) and an output that could not be read back (a pipe, a device)
// are refused before the output is written, not after.
void TFileJob::CheckBeforeForwardPass() const {
    if (!WipeSource) return;
    struct stat st {};
    if (::lstat(source_.c_str(), &st) == 0) CheckWipeable(source_);  // a missing one is the pass's to report
    if (::stat(output_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Exception(output_ + " is not a regular file: a wipe needs an output file to read back");
}

void TFileJob::CheckPasswordAgain() {
    if (!PasswordAgain) return;
    std::optional<std::string> again = PasswordAgain();
    if (!again) throw EWipeDeclined();
    const bool same = *again == settings_.Key;
    WipeString(*again);
    if (!same) throw EPasswordMismatch();
}

// The source is wiped only once it is known to be wipeable, the password of
// an encryption was typed alike twice (when the caller asks), the output of
// a decryption is plausible (or the caller says it is right all the same),
// and the output has been read back to the source.
void TFileJob::Finish() {
    if (!WipeSource) return;
    if (Wiper == nullptr) throw Exception("No wiper to destroy the source with");
    CheckWipeable(source_);
    if (encrypt_) CheckPasswordAgain();
    if (verdict_ && !verdict_->Plausible() && !(ConfirmWipeDespiteVerdict && ConfirmWipeDespiteVerdict(*verdict_)))
        throw EVerdictError(source_, *verdict_);
    CheckReadsBack(source_, [this](const TByteSink& sink) { Transform(!encrypt_, output_, {}, 1, sink, nullptr); });
    Wiper->Wipe(source_);
}

}  // namespace morvane
