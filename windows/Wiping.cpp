#include "windows/Wiping.h"

#include <signal.h>

#include "platform/forms/Application.h"
#include "platform/forms/QtDialogs.h"
#include "platform/forms/Text.h"
#include "wipe/Wipe.h"

namespace morvane {

namespace {

// Exec1 as the windows' descriptions have it, changed for one waited start.
// Each pass of the wait looks whether the user has asked to stop, in place
// of the message pump, which belongs to the user-interface thread.
class TWaitingStart {
public:
    TWaitingStart(TExec& exec, std::function<void()> eachPass)
        : exec_(exec), wait_(exec.Wait()), timeout_(exec.Timeout()), capture_(exec.CaptureErrors()) {
        pump_.swap(exec.ProcessMessages);
        exec.ProcessMessages = std::move(eachPass);
        exec.SetWait(true);
        exec.SetTimeout(0);
        exec.SetCaptureErrors(true);
    }
    ~TWaitingStart() {
        exec_.SetWait(wait_);
        exec_.SetTimeout(timeout_);
        exec_.SetCaptureErrors(capture_);
        exec_.ProcessMessages.swap(pump_);
    }
    TWaitingStart(const TWaitingStart&) = delete;
    TWaitingStart& operator=(const TWaitingStart&) = delete;

private:
    TExec& exec_;
    bool wait_;
    std::uint16_t timeout_;
    bool capture_;
    std::function<void()> pump_;
};

// The wiper's message: what it said on its standard error, less its name.
// The wiper takes its stop signal before it opens the file: ended by that
// signal, it had touched nothing.
std::string WiperMessage(const TExec& exec, bool stopSent) {
    std::string text = exec.ErrorOutput();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::string prefix = "raze: ";
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    if (!text.empty()) return text;
    const int status = exec.ExitStatus();
    if (stopSent && status == 128 + SIGTERM) return "the wiper was stopped before it began; the file is whole";
    if (status > 128) return "the wiper was ended by signal " + std::to_string(status - 128);
    return "the wiper ended with exit status " + std::to_string(status);
}

}  // namespace

void WipeThrough(TExec& exec, const TWiperLocation& program, const std::string& file, const TStopAsked& stopped) {
    const auto stopAsked = [&stopped] { return stopped && stopped(); };
    if (stopAsked()) throw EAbort();
    const std::string wiper = program ? program() : std::string();
    if (wiper.empty()) throw EWiperFailed("there is no wiper program: it could not be placed when Morvane started");
    bool stopSent = false;
    const TWaitingStart waiting(exec, [&] {
        if (!stopSent && stopAsked()) stopSent = exec.SignalProgram(SIGTERM);
    });
    exec.SetProgName(wiper);
    exec.SetProgParams(file + "/C100");
    exec.Execute();
    if (exec.Returncode() == 1)
        throw EWiperFailed("the wiper program " + wiper + " cannot be started: " + exec.Message());
    if (exec.ExitStatus() != 0) throw EWiperFailed(WiperMessage(exec, stopSent));
}

std::exception_ptr ExplainWipeOutcome(std::exception_ptr error, const std::string& prefix) {
    if (!error) return error;
    try {
        std::rethrow_exception(error);
    } catch (const EVerdictError&) {
        return nullptr;  // the user said No: both files stay, as asked
    } catch (const EWipeDeclined&) {
        return nullptr;  // the user cancelled the password box
    } catch (const EWipeError& e) {
        return std::make_exception_ptr(Exception(prefix + e.Message()));
    } catch (const EWiperFailed& e) {
        return std::make_exception_ptr(Exception(prefix + e.Message()));
    } catch (...) {
        return error;
    }
}

bool ConfirmWipeDespiteVerdict(TApplication& app, QWidget* owner, const TVerdict& verdict,
                               const std::string& suspects) {
    std::string question;
    if (verdict.Reason == TVerdictReason::FirstBlock)
        question = "The first block of the decrypted file looks like random data: the IV may be wrong.";
    else if (verdict.Kind == TVerdictKind::Random)
        question = "The decrypted file looks like random data: " + suspects + " may be wrong.";
    else question = "Morvane cannot tell whether the decrypted file is right: " + Explain(verdict) + ".";
    question += " Wipe the encrypted source anyway?";
    bool wipe = false;
    OnUiThread([&] { wipe = app.Services().Confirm(owner, app.Title(), QString::fromStdString(question)); });
    return wipe;
}

std::optional<std::string> AskPasswordAgain(TApplication& app, QWidget* owner) {
    std::optional<std::string> again;
    OnUiThread([&] {
        std::optional<QString> entry = app.Services().InputBox(
            owner, "Verify Password", "Enter the password again to wipe the source file", "", true);
        if (entry) again = TakeSecretCp1252(*entry);
    });
    return again;
}

}  // namespace morvane
