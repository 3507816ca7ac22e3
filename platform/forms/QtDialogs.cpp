/*
 * Shows the components' boxes through the form services, whichever thread asks. OnUiThread carries
 * each call over and blocks until it returns, which is why the lambdas may capture by reference.
 * Text is converted between Windows-1252 and QString inside that call.
 */
#include "platform/forms/QtDialogs.h"

#include <exception>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/forms/Text.h"

namespace morvane {

void OnUiThread(const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, hence the direct call.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                call();
            } catch (...) {
                // Kept for the waiting caller, since an exception must not pass through Qt's event
                // loop.
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
}

void TQtDialogs::ShowError(const std::string& message) {
    OnUiThread([&] { services_.ShowError(owner_(), caption_(), FromCp1252(message)); });
}

std::string TQtDialogs::InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue,
                                 bool masked) {
    std::string result = defaultValue;
    OnUiThread([&] {
        auto entry =
            services_.InputBox(owner_(), FromCp1252(caption), FromCp1252(prompt), FromCp1252(defaultValue), masked);
        // Cancel leaves the default in result, so the caller cannot tell it from an accepted
        // default.
        if (!entry) return;
        if (!masked) {
            result = ToCp1252(*entry);
            return;
        }
        result = TakeSecretCp1252(*entry);
    });
    return result;
}

}  // namespace morvane
