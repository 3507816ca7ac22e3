// Morvane v2.0: the desktop application.
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/Startup.h"
#include "platform/forms/Services.h"

namespace {

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void NoDisplay(const char* why) {
    std::fprintf(stderr, "morvane: cannot open a display (%s); start it from a desktop session.\n", why);
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt ends the process on a fatal message when no display can be opened; say so plainly instead.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) NoDisplay(message.toLocal8Bit().constData());
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) NoDisplay("DISPLAY and WAYLAND_DISPLAY are unset");
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication qt(argc, argv);
    qInstallMessageHandler(previous);

    morvane::TQtServices services;
    morvane::TApplication app(services);
    morvane::TMorvane morvane;
    morvane::CreateWindows(app, morvane);
    return app.Run();
}
