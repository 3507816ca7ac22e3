#include "cli/Commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/Complain.h"
#include "cli/Identify.h"
#include "cli/Notes.h"
#include "cli/Password.h"
#include "cli/Progress.h"
#include "cli/Signals.h"
#include "cli/Streams.h"
#include "cli/Verdict.h"
#include "job/FileJob.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/Paths.h"
#include "wipe/Wipe.h"

namespace morvane::cli {

namespace {

// Eight letters and digits from the system's secure random source: an IV
// that can be pasted into a shell as it stands.
std::string RandomIVector() {
    static constexpr char Characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned Count = sizeof Characters - 1;  // 62
    std::string iv;
    while (iv.size() < 8) {
        unsigned char b;
        if (const TIoResult r = RandomFull(&b, 1); r.Error != 0) RaiseIoError(r.Error, "getrandom");
        if (b < 4 * Count) iv += Characters[b % Count];  // 248 = 4 * 62: no bias
    }
    return iv;
}

// The command line wipes in this process, with the whole file read back.
// Half a wipe would leave the source neither whole nor gone, so a stop
// waits for the wipe's end; a run over many files defers stops itself and
// ends in its own time.
class TDirectWiper final : public IWiper {
public:
    explicit TDirectWiper(const std::optional<TFileId>& expected) : expected_(expected) {}
    void Wipe(const std::string& path) override {
        const bool endsHere = !StopSignalsDeferred();
        DeferStopSignals();
        WipeFile(path, 100, {}, {}, expected_);
        if (const int signal = StopSignal(); endsHere && signal != 0) EndBySignal(signal);
    }

private:
    std::optional<TFileId> expected_;
};

// OUTPUT is a file that --force alone replaces.
Exception OutputExists(const Options& o) { return Exception(o.output + " exists; use --force to replace it"); }

// Standard output as the forward pass's output: whole writes, no temporary
// file (a pipe or a redirection takes the bytes as they come).
void WriteToStandardOutput(const std::uint8_t* data, std::size_t count) {
    if (const TIoResult r = WriteFull(STDOUT_FILENO, data, count); r.Error != 0)
        RaiseIoError(r.Error, "standard output");
}

// The random IV goes to standard error before anything is written, so that
// it cannot be lost with a run whose output would need it.
void AnnounceIVector(const std::string& iv) {
    const std::string line = "IV: " + iv + "\n";
    if (WriteFull(STDERR_FILENO, line.data(), line.size()).Error != 0)
        throw Exception("cannot write the IV to standard error; give --iv");
}

}  // namespace

// Refusals that need no password: a directory, OUTPUT in a folder that is
// not there, and an existing OUTPUT file without --force. The same file as
// SOURCE is left to the components, which refuse it in their own words.
// Nothing is touched.
void CheckFiles(const Options& o) {
    if (o.source != StandardStream && o.output != StandardStream && SameFile(o.source, o.output)) return;
    struct stat st {};
    if (o.source != StandardStream && ::stat(o.source.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw EFileRefused(o.source, "is a directory");
    if (o.output == StandardStream) return;
    const std::size_t slash = o.output.rfind('/');
    if (slash != std::string::npos && slash != 0) {
        const std::string folder = o.output.substr(0, slash);
        if (::stat(folder.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                throw EFileRefused(o.output, "no folder " + folder + " to write it in");
        } else if (!S_ISDIR(st.st_mode)) {
            throw EFileRefused(o.output, folder + " is not a folder");
        }
    }
    if (::stat(o.output.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) throw EFileRefused(o.output, "is a directory; name a file as OUTPUT");
    if (S_ISREG(st.st_mode) && !o.force) throw OutputExists(o);
}

TJobSettings JobSettings(const Options& o) {
    TJobSettings settings;
    settings.Mode = o.mode;
    if (settings.Mode != ECBMode) settings.IVector = o.iv ? Utf8ToCp1252(*o.iv) : RandomIVector();
    settings.Rounds = static_cast<std::uint8_t>(o.rounds.value_or(DefaultRounds));
    settings.Level = o.level.value_or(slLow);
    settings.Threads = o.threads;
    settings.ReadOnlySource = true;  // read-only files, pipes and process substitution are sources too
    settings.ReplaceOutput = o.force;
    settings.Key = ReadPassword(o);
    if (settings.Mode != ECBMode && !o.iv) AnnounceIVector(settings.IVector);
    return settings;
}

std::optional<TVerdict> RunJob(const Options& o, const TCipherInfo& cipher, const TJobSettings& settings,
                               const TJobProgress& progress, const std::optional<TFileId>& sourceId) {
    const bool toStandardOutput = o.output == StandardStream;
    TDirectWiper wiper(sourceId);
    const std::string source = o.source == StandardStream ? StandardInputPath : o.source;
    TFileJob job(cipher, o.command == Command::Encrypt, source, toStandardOutput ? std::string() : o.output, settings);
    if (toStandardOutput) job.OutputSink = WriteToStandardOutput;
    job.SourceHandle = SourceDescriptor(o);
    job.WipeSource = o.wipe;
    job.Wiper = &wiper;
    job.OnProgress = progress;
    try {
        job.Run();
    } catch (const EOutputExistsError&) {
        throw OutputExists(o);  // it appeared while the output was written
    }
    return job.Verdict();
}

void RunEncryptDecrypt(const Options& o) {
    CheckStreams(o);
    CheckFiles(o);
    if (o.autoCipher) CheckAutoSource(o.source);
    // --wipe destroys the file named now, before the password is asked for:
    // a file put under its name later (an editor's save) was not read.
    std::optional<TFileId> sourceId;
    struct stat st {};
    if (o.wipe && o.source != StandardStream && ::lstat(o.source.c_str(), &st) == 0)
        sourceId = TFileId{st.st_dev, st.st_ino};
    NoteIVector(o);
    TJobSettings settings = JobSettings(o);  // -c auto puts in what it finds
    const std::string source = o.source == StandardStream ? StandardInputPath : o.source;
    const TCipherInfo& cipher = o.autoCipher ? ChooseCandidate(o, source, settings) : *o.cipher;
    TProgressLine progress(!o.quiet);
    const auto verdict = RunJob(
        o, cipher, settings, [&progress](std::uint64_t done, std::uint64_t total) { progress.Update(done, total); },
        sourceId);
    progress.Clear();
    if (verdict && !o.quiet) NoteVerdict(*verdict, o.output);
}

// A stop lets the wipe under way run to its end, as under -R: half a wipe
// would leave a file neither whole nor gone. The files after it are kept.
bool RunWipe(const Options& o) {
    DeferStopSignals();
    bool allGone = true;
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        const std::string& file = o.files[i];
        if (const int signal = StopSignal(); signal != 0) {
            const std::size_t left = o.files.size() - i;
            Complain("", "stopped by " + SignalName(signal) + ": " + std::to_string(left) + " not wiped (" + file +
                             (left == 1 ? ")" : " and the " + std::to_string(left - 1) + " after it)"));
            EndBySignal(signal);
        }
        try {
            TProgressLine progress(!o.quiet);
            WipeFile(file, 100, [&progress](std::uint64_t done, std::uint64_t total) { progress.Update(done, total); });
        } catch (const EWipeError& e) {
            Complain("", e.Message());
            allGone = false;
        }
    }
    if (const int signal = StopSignal(); signal != 0) EndBySignal(signal);
    return allGone;
}

}  // namespace morvane::cli
