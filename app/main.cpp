// Morvane v2.0: the desktop application.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QSocketNotifier>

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
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const std::string why = std::string("DISPLAY=") + (display != nullptr ? display : "");
        NoDisplay(why.c_str());
    }
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// A termination signal ends the message loop as the launcher's closing does, so
// that the wiper program is removed on the way out.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

void QuitOnSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { QApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) NoDisplay("DISPLAY and WAYLAND_DISPLAY are unset");
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication qt(argc, argv);
    qInstallMessageHandler(previous);
    QuitOnSignals();

    morvane::TQtServices services;
    morvane::TApplication app(services);
    morvane::TMorvane morvane;
    morvane::CreateWindows(app, morvane);
    return app.Run();
}
