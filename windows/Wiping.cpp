#include "windows/Wiping.h"

#include "job/RandomOutput.h"
#include "platform/forms/Application.h"
#include "platform/forms/QtDialogs.h"
#include "wipe/Wipe.h"

namespace morvane {

namespace {

// Exec1 as the windows' descriptions have it, changed for one waited start.
class TWaitingStart {
public:
    explicit TWaitingStart(TExec& exec)
        : exec_(exec), wait_(exec.Wait()), timeout_(exec.Timeout()), capture_(exec.CaptureErrors()) {
        pump_.swap(exec.ProcessMessages);  // the pump belongs to the user-interface thread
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
std::string WiperMessage(const TExec& exec) {
    std::string text = exec.ErrorOutput();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::string prefix = "raze: ";
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    if (!text.empty()) return text;
    const int status = exec.ExitStatus();
    if (status > 128) return "the wiper was ended by signal " + std::to_string(status - 128);
    return "the wiper ended with exit status " + std::to_string(status);
}

}  // namespace

void WipeThrough(TExec& exec, const TWiperLocation& program, const std::string& file) {
    const TWaitingStart waiting(exec);
    exec.SetProgName(program ? program() : std::string());
    exec.SetProgParams(file + "/C100");
    exec.Execute();
    if (exec.Returncode() == 1) throw EWiperFailed(exec.Message());
    if (exec.ExitStatus() != 0) throw EWiperFailed(WiperMessage(exec));
}

std::exception_ptr ExplainWipeOutcome(std::exception_ptr error, const std::string& prefix) {
    if (!error) return error;
    try {
        std::rethrow_exception(error);
    } catch (const ERandomOutputError&) {
        return nullptr;  // the user said No: both files stay, as asked
    } catch (const EWipeError& e) {
        return std::make_exception_ptr(Exception(prefix + e.Message()));
    } catch (const EWiperFailed& e) {
        return std::make_exception_ptr(Exception(prefix + e.Message()));
    } catch (...) {
        return error;
    }
}

bool ConfirmWipeOfRandomOutput(TApplication& app) {
    bool wipe = false;
    OnUiThread([&] {
        wipe = app.Services().Confirm(app.Title(),
                                      "The decrypted file looks like random data: the password may be wrong. Wipe "
                                      "the encrypted source anyway?");
    });
    return wipe;
}

}  // namespace morvane
