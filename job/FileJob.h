// One user operation from start to end, the same for the windows and the
// command line: the forward pass (encryption or decryption of the source
// into the output) with progress and cancel, and, when the source is to be
// wiped, the read-back check, the decision to wipe and the wipe itself.
//
// The caller fills TJobSettings; the job alone puts them on a component, in
// the order the windows' handlers give: on a window's own component, which
// the window hands over, or on a fresh one made from the cipher list for
// the command line. Either way the read-back check runs the inverse on a
// fresh twin with the same settings.
//
// Every decryption's output is judged as it is written (job/Verdict).
// Before a wipe: the source must be wipeable at all (wipe/Wipe's refusals
// come first); after an encryption the caller may have the password typed
// again; the verdict on a decryption's output must be plausible unless the
// caller confirms; and the output must read back to the source.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cipher/CipherBase.h"
#include "cipher/Registry.h"
#include "job/Verdict.h"
#include "platform/rtl/ByteSink.h"
#include "xor/SecurityLevel.h"

namespace morvane {

class TCrypt;

// The algorithm settings of one run, enough to make a twin.
struct TJobSettings {
    TJobSettings() = default;
    TJobSettings(const TJobSettings&) = default;
    TJobSettings& operator=(const TJobSettings&) = default;
    ~TJobSettings();

    std::string Key;                      // the key's 8-bit characters
    TCipherMode Mode = ECBMode;           // block ciphers
    std::string IVector;                  // CBC and CFB
    std::uint8_t Rounds = DefaultRounds;  // RC5
    TSecurityLevel Level = slLow;         // the XOR cipher
    unsigned Threads = 0;                 // for the parallel modes and the XOR cipher; 0: every core
    bool ReadOnlySource = false;          // regular sources opened for reading only
    bool ReplaceOutput = true;            // off: the output must be a new file, also at the end
};

// Destroys a file: in this process, or through the wiper program.
class IWiper {
public:
    virtual ~IWiper() = default;
    // Raises the system's exception when the file could not be destroyed.
    virtual void Wipe(const std::string& path) = 0;
};

// The password typed again before a wipe was not the one the file was
// encrypted with.
class EPasswordMismatch final : public Exception {
public:
    EPasswordMismatch() : Exception("The passwords did not match; the source file was not wiped.") {}
};

// The user declined the wipe (cancelled the password box); nothing to show.
class EWipeDeclined final : public Exception {
public:
    EWipeDeclined() : Exception("The source file was not wiped.") {}
};

class TFileJob {
public:
    TFileJob(const TCipherInfo& cipher, bool encrypt, std::string source, std::string output,
             const TJobSettings& settings);
    ~TFileJob();
    TFileJob(const TFileJob&) = delete;
    TFileJob& operator=(const TFileJob&) = delete;

    // Wipe the source once the output reads back to it; needs Wiper.
    bool WipeSource = false;
    IWiper* Wiper = nullptr;

    // Bytes done and to do over the whole job (the read-back counts as a
    // second pass). It may raise EAbort to stop; no output is then left.
    std::function<void(std::uint64_t done, std::uint64_t total)> OnProgress;

    // Asked, on the job's thread, before the source of a decryption is wiped
    // when the verdict on the output is not plausible: true wipes all the
    // same. Unset, or false: both files are kept and EVerdictError is raised.
    std::function<bool(const TVerdict&)> ConfirmWipeDespiteVerdict;

    // Asked, on the job's thread, before the source of an encryption is
    // wiped: the password typed again, nothing when the user cancelled
    // (EWipeDeclined). One that differs raises EPasswordMismatch. Unset: not
    // asked (the command line asks twice at the start).
    std::function<std::optional<std::string>()> PasswordAgain;

    // What names the output's type for the verdict.
    IFileMagic* Magic = &TLibMagic::Process();
    // False: the IV of CBC or CFB is a stand-in (modes being tried), so the
    // first block of the output is left out of the verdict.
    bool IvKnown = true;

    // When set, the forward pass of Run() hands its output here instead of
    // writing the output file (standard output); no wipe then, since
    // nothing could be read back.
    TByteSink OutputSink;
    // When 0 or more, the forward pass of Run() reads this open descriptor
    // (standard input) instead of opening the source, which then only
    // names it; no wipe then either.
    int SourceHandle = -1;

    // The forward pass on a fresh component made from the settings. CBC and
    // CFB need the IV there: one made at random would be lost with the
    // component.
    void Run();
    // The forward pass on the caller's component, with the job's paths and
    // settings put on it first.
    void Run(TCrypto& component);
    // The same for the XOR cipher, whose password and source the caller has
    // set already (with KeyValidation they may show boxes); false when the
    // component refused to start (its own box has told why): nothing is
    // wiped then.
    bool Run(TCrypt& component);

    // After the forward pass of a decryption: the verdict on its output.
    const std::optional<TVerdict>& Verdict() const { return verdict_; }

private:
    // The settings on a component, from InputType to CipherMode in the
    // windows' order (RC5's rounds second), then what the windows leave at
    // its defaults.
    void Apply(TCrypto& cipher, const std::string& from, const std::string& to) const;
    // What follows the password and the source on TCrypt: output, level.
    void Apply(TCrypt& crypt, const std::string& to) const;
    // One pass on a fresh component, into `to` or, when given, into `sink`.
    void Transform(bool encrypt, const std::string& from, const std::string& to, int pass, const TByteSink& sink,
                   const TByteSink& watcher, int handle = -1);
    // What refuses a wipe before anything is written.
    void CheckBeforeForwardPass() const;
    void Finish();
    void Progress(std::uint64_t done, std::uint64_t total, int pass) const;
    std::function<void(std::uint64_t, std::uint64_t)> ForwardProgress();
    // Where the forward pass's output bytes are judged: a decryption's.
    TByteSink OutputWatcher();
    void Judge();
    void CheckPasswordAgain();

    const TCipherInfo& cipher_;
    bool encrypt_;
    std::string source_;
    std::string output_;
    TJobSettings settings_;
    std::unique_ptr<TOutputJudge> judge_;
    std::optional<TVerdict> verdict_;
};

}  // namespace morvane
