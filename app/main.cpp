// Morvane v2.0: the desktop application.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>

#include "app/OpenFiles.h"
#include "app/Startup.h"
#include "platform/forms/Services.h"
#include "platform/forms/Text.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Hardening.h"
#include "platform/rtl/PendingTemporaries.h"

namespace {

const char* const Help =
    "Usage: morvane [--encrypt | --wipe] [FILE...]\n"
    "       morvane --help | --version\n"
    "\n"
    "Opens the Morvane launcher window, from which the XOR, DES, IDEA, Blowfish,\n"
    "RC4, RC5 and File Wiper windows encrypt, decrypt and destroy files.\n"
    "It needs a desktop session (DISPLAY or WAYLAND_DISPLAY); morvane-cli does\n"
    "the same work from the command line.\n"
    "\n"
    "A FILE ending in .xor, .des, .idea, .bf, .rc4 or .rc5 opens that cipher's\n"
    "window with FILE as the source and the output named without the extension.\n"
    "Any other FILE becomes the source of every cipher window, for encrypting.\n"
    "\n"
    "      --encrypt  take every FILE for encrypting, whatever its extension\n"
    "      --wipe     put FILE into the File Wiper window\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "Other arguments go to Qt (for instance -platform NAME). See morvane(1).\n";

// --help and --version answer without a display, so they are looked at before Qt.
// Returns -1 when neither was asked for, else the exit status.
int AnswerInformationOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* text = nullptr;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) text = Help;
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0)
            text = "morvane " MORVANE_VERSION "\n";
        if (text == nullptr) continue;
        if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
        std::fprintf(stderr, "morvane: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return -1;
}

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void NoDisplay(const char* why) {
    std::fprintf(stderr, "morvane: cannot open a display (%s); start it from a desktop session\n", why);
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
// that the wiper program is removed on the way out; a running operation is
// stopped on the way and leaves no output. Temporary files that hold plain
// text go at once, in the handler, and an operation that does not stop in
// time (a source that never ends) does not keep the process alive.
int signalPipe[2] = {-1, -1};

constexpr std::chrono::seconds StopTime{5};

void OnSignal(int signal) {
    morvane::RemovePendingTemporaries();
    const char c = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// A signal ignored when the process started (nohup, a background job of a
// script) stays ignored.
bool IgnoredAtStart(int signal) {
    struct sigaction old = {};
    return ::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN;
}

void QuitOnSignals() {
    struct sigaction action = {};
    // Every other signal that ends the process ends it at once: the
    // temporary files go first.
    action.sa_handler = morvane::RemoveTemporariesAndReraise;
    for (int s : morvane::EndingSignals())
        if (s != SIGINT && s != SIGTERM && s != SIGHUP && !IgnoredAtStart(s)) ::sigaction(s, &action, nullptr);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        const int signal = static_cast<unsigned char>(c);
        std::thread([signal] {
            std::this_thread::sleep_for(StopTime);
            morvane::RemovePendingTemporaries();
            std::_Exit(128 + signal);
        }).detach();
        QApplication::quit();
    });
    action.sa_handler = OnSignal;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        if (!IgnoredAtStart(s)) ::sigaction(s, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const int status = AnswerInformationOptions(argc, argv); status >= 0) return status;
    morvane::MakeUndumpable();  // before any password is typed
    if (!HasDisplay()) NoDisplay("DISPLAY and WAYLAND_DISPLAY are unset");
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication qt(argc, argv);
    qInstallMessageHandler(previous);
    // The desktop entry and the installed icons carry this application ID.
    QApplication::setDesktopFileName(QStringLiteral("org.morvane.Morvane"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.morvane.Morvane")));
    QuitOnSignals();

    // What Qt has left of the arguments: the files to open.
    morvane::TFileArguments files;
    try {
        std::vector<std::string> arguments;
        for (const QString& a : QCoreApplication::arguments().mid(1)) arguments.push_back(morvane::PathBytes(a));
        files = morvane::ParseFileArguments(arguments);
    } catch (const morvane::Exception& e) {
        std::fprintf(stderr, "morvane: %s (see morvane --help)\n", e.Message().c_str());
        return 2;
    }

    morvane::TQtServices services;
    morvane::TApplication app(services);
    morvane::TMorvane morvane;
    morvane::CreateWindows(app, morvane);
    // Once the launcher shows, so that the windows of the files come above it.
    QTimer::singleShot(0, [&morvane, &files] {
        for (const auto& file : morvane::OpenFiles(morvane.Windows, files))
            std::fprintf(stderr, "morvane: %s: not opened: its window has another file already\n", file.c_str());
    });
    return app.Run();
}
