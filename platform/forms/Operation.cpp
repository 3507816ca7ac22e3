/*
 * Runs work on its own thread and brings the outcome back through the Qt event queue. The thread
 * catches what the work raises and posts Finish, which joins it, clears running_ and calls the
 * callbacks. running_ and done_ have no lock, so they belong to the thread this object lives in.
 */
#include "platform/forms/Operation.h"

#include <utility>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "platform/rtl/Exceptions.h"

namespace morvane {

TOperation::~TOperation() {
    if (running_) {
        Cancel();
        WaitFinished();
    }
}

void TOperation::Start(std::function<void()> work, std::function<void(std::exception_ptr)> done) {
    if (running_) throw Exception("An operation is already running");
    running_ = true;
    cancelled_ = false;
    percent_ = -1;
    done_ = std::move(done);
    thread_ = std::thread([this, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, error] { Finish(error); }, Qt::QueuedConnection);
    });
}

void TOperation::Finish(std::exception_ptr error) {
    if (thread_.joinable()) thread_.join();
    running_ = false;
    // Taken out before the callbacks run, so that one of them may call Start without losing its
    // new done_.
    auto done = std::move(done_);
    done_ = nullptr;
    if (OnEnded) OnEnded();
    const bool failed = error != nullptr;
    if (done) done(std::move(error));
    if (OnFinished) OnFinished(failed);
}

// Joining the thread would not be enough: running_ clears only when the event loop delivers
// Finish.
void TOperation::WaitFinished() {
    while (running_) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void TOperation::Report(std::uint64_t done, std::uint64_t total) {
    if (cancelled_) throw EAbort();
    const int percent = total == 0 ? 0 : static_cast<int>(done * 100 / total);
    // Reports of 1 and 2 out of 300 both give 0, so only the first posts a call.
    if (percent_.exchange(percent) != percent)
        QMetaObject::invokeMethod(
            this,
            [this, percent] {
                if (running_ && OnProgress) OnProgress(percent);
            },
            Qt::QueuedConnection);
}

}  // namespace morvane
