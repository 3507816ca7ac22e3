// Wiping from the windows: the wiper program through Exec1, with its outcome
// read, so that a wipe that failed or never started does not look done.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "exec/Launcher.h"
#include "job/FileJob.h"
#include "platform/rtl/Exceptions.h"

class QWidget;

namespace morvane {

class TApplication;

// Where the wiper program lies once the launcher window has placed it; empty when it could not.
using TWiperLocation = std::function<std::string()>;

// The wiper did not destroy the file: its own message (without its "raze: "
// prefix), or the launcher's text for a start that failed.
class EWiperFailed final : public Exception {
public:
    using Exception::Exception;
};

// Whether the user has asked the run to stop; asked from the run's thread.
using TStopAsked = std::function<bool()>;

// Starts the wiper program on `file` (its parameter text: the path followed
// directly by "/C100") and waits for it, without running the message pump:
// it may be called off the user-interface thread. Raises EWiperFailed.
// Once `stopped` says so, the wiper is sent SIGTERM, stops between two of its
// steps and tells what is left of the file (EWiperFailed); asked before the
// start, nothing is started (EAbort).
void WipeThrough(TExec& exec, const TWiperLocation& program, const std::string& file, const TStopAsked& stopped = {});

// The file job's wiper in the windows.
class TExecWiper final : public IWiper {
public:
    TExecWiper(TExec& exec, const TWiperLocation& program, TStopAsked stopped)
        : exec_(exec), program_(program), stopped_(std::move(stopped)) {}
    void Wipe(const std::string& path) override { WipeThrough(exec_, program_, path, stopped_); }

private:
    TExec& exec_;
    const TWiperLocation& program_;
    TStopAsked stopped_;
};

// What a window shows for the outcome of a run: a wipe that failed or was
// refused reads `prefix` followed by the wiper's message ("The source file
// was not wiped: "); a wipe the user declined shows nothing.
std::exception_ptr ExplainWipeOutcome(std::exception_ptr error, const std::string& prefix);

// Asks, on the user-interface thread, whether the source of a decryption
// whose output is not plausible is to be wiped all the same (No is the
// default), in a box of `owner`; the job's thread waits for the answer.
// `suspects` names what may be wrong: "the password", "the password or the
// number of rounds".
bool ConfirmWipeDespiteVerdict(TApplication& app, QWidget* owner, const TVerdict& verdict, const std::string& suspects);

// Asks, on the user-interface thread, for the password again in a masked
// box of `owner` before the source of an encryption is wiped; nothing when
// cancelled.
std::optional<std::string> AskPasswordAgain(TApplication& app, QWidget* owner);

}  // namespace morvane
