// A window's long operation, run on a thread of its own so that the window
// stays alive. Progress and the outcome come back to the user-interface
// thread; Cancel makes the next progress report raise EAbort, which the
// components turn into a stop without output.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include <QObject>

namespace morvane {

class TOperation final : public QObject {
public:
    TOperation() = default;
    ~TOperation() override;  // stops and waits for a running operation

    // Runs `work` off the user-interface thread; `done` then runs on that
    // thread with what `work` raised, or null. One operation at a time.
    void Start(std::function<void()> work, std::function<void(std::exception_ptr)> done);
    bool Running() const { return running_; }
    void Cancel() { cancelled_ = true; }
    // Whether Cancel was called since the start; from any thread.
    bool Cancelled() const { return cancelled_; }
    // Processes messages until the running operation has ended and its `done` has run.
    void WaitFinished();

    // For the components' OnProgress: raises EAbort once cancelled.
    void Report(std::uint64_t done, std::uint64_t total);
    // Percent done, on the user-interface thread, when it changes.
    std::function<void(int percent)> OnProgress;
    // On the user-interface thread once an operation has ended: OnEnded
    // before its `done`, OnFinished after it, told whether it raised.
    std::function<void()> OnEnded;
    std::function<void(bool failed)> OnFinished;

private:
    void Finish(std::exception_ptr error);

    std::thread thread_;
    std::function<void(std::exception_ptr)> done_;
    bool running_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> percent_{-1};
};

}  // namespace morvane
