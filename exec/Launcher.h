// dexec: TExec, the program launcher.
//
// It starts another program with a parameter text and records the outcome
// in read-only properties.
//
// On this platform the program is started directly (never through a shell)
// with ProgParams as its one argument, whole: blanks and shell characters
// reach it unchanged, and nothing is cut (a cut path would name another
// file). Show is kept but ignored: a started program here has no window to
// show. A started program is always reaped, also when nobody waits for it.
// A wait pass sleeps a few milliseconds so that it does not spin.
//
// Beyond the launcher's own outcome, a wait that sees the program end
// records its exit status, and with CaptureErrors what it wrote on its
// standard error (a caller that must know whether the program did its work,
// such as a wipe, reads them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

enum Tshow : std::uint8_t { Normal, Minimized, Maximized };

class TExec {
public:
    TExec();

    const std::string& ProgName() const { return FProgName; }
    void SetProgName(std::string name) { FProgName = std::move(name); }
    const std::string& ProgParams() const { return FProgParams; }
    void SetProgParams(std::string params) { FProgParams = std::move(params); }
    Tshow Show() const { return FShow; }
    void SetShow(Tshow show) { FShow = show; }
    bool Wait() const { return FWait; }
    void SetWait(bool wait) { FWait = wait; }
    std::uint16_t Timeout() const { return FTimeout; }  // seconds; 0 = no limit
    void SetTimeout(std::uint16_t seconds) { FTimeout = seconds; }

    // 0 started (and, when waiting, ended in time); 1 the start failed; 2 the time limit passed.
    std::int16_t Returncode() const { return FReturncode; }
    std::int16_t Reasoncode() const { return FReasoncode; }
    int Instance() const { return FInstance; }  // the started process, else 0
    const std::string& Message() const { return FMessage; }

    // With Wait, keep the program's standard error in ErrorOutput (the
    // first 64 KiB of it). Off at construction.
    bool CaptureErrors() const { return FCaptureErrors; }
    void SetCaptureErrors(bool on) { FCaptureErrors = on; }
    // The exit status of a program that a wait saw end (128 + N when signal
    // N ended it); -1 when no wait saw it end.
    int ExitStatus() const { return FExitStatus; }
    const std::string& ErrorOutput() const { return FErrorOutput; }

    void Execute();

    // Sends `signal` to the program the last Execute started, while it runs;
    // false once it has ended. For the thread that waits in Execute (from
    // ProcessMessages), or when not waiting.
    bool SignalProgram(int signal) const;

    // The application's message pump, run in each pass of a wait.
    std::function<void()> ProcessMessages;

private:
    std::string FProgName;
    std::string FProgParams;
    Tshow FShow = Normal;
    bool FWait = false;
    std::uint16_t FTimeout = 0;
    std::int16_t FReturncode = 0;
    std::int16_t FReasoncode = 0;
    int FInstance = 0;
    std::string FMessage;
    bool FCaptureErrors = false;
    int FExitStatus = -1;
    std::string FErrorOutput;
};

// The message for a failed start's Reasoncode.
const char* StartErrorMessage(int code);

}  // namespace morvane
