#include "cli/Password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane::cli {

namespace {

// The first line of `fd` without its line ending (LF or CR LF).
std::string ReadLine(int fd, const std::string& name) {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RaiseIoError(errno, name);
        if (n == 0 || c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

class Terminal {
public:
    Terminal() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC)) {
        if (fd_ < 0) throw EUsageError("no terminal to ask for the password: use --password-file or --password-fd");
    }
    ~Terminal() { ::close(fd_); }

    std::string Ask(const char* prompt) {
        Say(prompt);
        termios saved{};
        const bool isTty = ::tcgetattr(fd_, &saved) == 0;
        if (isTty) {
            termios quiet = saved;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            ::tcsetattr(fd_, TCSAFLUSH, &quiet);
        }
        std::string line;
        try {
            line = ReadLine(fd_, "/dev/tty");
        } catch (...) {
            if (isTty) ::tcsetattr(fd_, TCSAFLUSH, &saved);
            throw;
        }
        if (isTty) ::tcsetattr(fd_, TCSAFLUSH, &saved);
        Say("\n");
        return line;
    }

private:
    void Say(const std::string& text) {
        if (::write(fd_, text.data(), text.size()) < 0) { /* the prompt is a courtesy */
        }
    }
    int fd_;
};

std::string ToKeyText(std::string utf8) {
    try {
        std::string key = Utf8ToCp1252(utf8);
        WipeString(utf8);
        return key;
    } catch (...) {
        WipeString(utf8);
        throw;
    }
}

}  // namespace

std::string ReadPassword(const Options& options, bool confirm) {
    if (options.passwordFd)
        return ToKeyText(ReadLine(*options.passwordFd, "descriptor " + std::to_string(*options.passwordFd)));
    if (options.passwordFile) {
        if (*options.passwordFile == "-") return ToKeyText(ReadLine(0, "standard input"));
        const int fd = ::open(options.passwordFile->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) RaiseIoError(errno, *options.passwordFile);
        try {
            std::string line = ReadLine(fd, *options.passwordFile);
            ::close(fd);
            return ToKeyText(std::move(line));
        } catch (...) {
            ::close(fd);
            throw;
        }
    }

    Terminal terminal;
    std::string first = terminal.Ask("Password: ");
    if (confirm) {
        std::string second = terminal.Ask("Password again: ");
        const bool same = first == second;
        WipeString(second);
        if (!same) {
            WipeString(first);
            throw Exception("Passwords did not match.");
        }
    }
    return ToKeyText(std::move(first));
}

}  // namespace morvane::cli
