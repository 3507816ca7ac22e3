/*
 * Owns the windows, runs the message loop and turns exceptions from event handlers into error
 * boxes. Guard calls a handler and passes whatever it throws to HandleException, which finds the
 * text and shows it through the form services. A static pointer, set by the constructor, lets
 * controls reach the application through Instance.
 */
#include "platform/forms/Application.h"

#include <cstdio>

#include <QApplication>

#include "platform/forms/Accessibility.h"
#include "platform/forms/Form.h"
#include "platform/rtl/Exceptions.h"

namespace morvane {

namespace {
TApplication* current = nullptr;
}

// Title and main window are handed over as functions because neither exists yet at this point.
TApplication::TApplication(IFormServices& services)
    : services_(services),
      dialogs_(
          services, [this] { return title_; }, [this]() -> QWidget* { return MainForm(); }) {
    current = this;
    InstallAccessibility();
}

TApplication::~TApplication() {
    // Windows go first, newest first, while the application still stands.
    while (!forms_.empty()) forms_.pop_back();
    // Leaves the pointer alone when another application has since taken it over.
    if (current == this) current = nullptr;
}

// Valid only while an application exists, since the pointer is null before and after.
TApplication& TApplication::Instance() { return *current; }

void TApplication::SetTitle(const QString& title) {
    title_ = title;
    QApplication::setApplicationName(title);
}

int TApplication::Run() {
    // With no windows the loop still starts.
    if (TForm* main = MainForm()) main->Show();
    return QApplication::exec();
}

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::Guard(const std::function<void()>& handler, QWidget* owner) noexcept {
    try {
        if (handler) handler();
    } catch (...) {
        HandleException(std::current_exception(), owner);
    }
}

void TApplication::HandleException(const std::exception_ptr& error, QWidget* owner) noexcept {
    if (!error) return;
    QString message;
    try {
        // Rethrowing recovers the type of the stored exception, so the handlers below can choose
        // between silence, its own text and a fixed message.
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    try {
        ShowError(message, owner);
    } catch (...) {
        // The box itself failed: the message still must not be lost.
        std::fprintf(stderr, "%s: %s\n", title_.toLocal8Bit().constData(), message.toLocal8Bit().constData());
    }
}

void TApplication::ShowError(const QString& message, QWidget* owner) { services_.ShowError(owner, title_, message); }

}  // namespace morvane
