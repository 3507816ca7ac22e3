#include "cli/Password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/Complain.h"
#include "cli/Signals.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"

namespace morvane::cli {

namespace {

[[noreturn]] void CannotRead(const std::string& from, int err) {
    throw Exception("cannot read the password from " + from + ": " + std::strerror(err));
}

// One byte at the prompt. A stop signal (TPromptStops) interrupts the read
// and sets `stopped`; ReadFull would wait on through it.
TIoResult ReadAtPrompt(int fd, char& c, const TPromptStops& stops, bool& stopped) {
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n >= 0) return {static_cast<std::size_t>(n), 0};
        if (errno != EINTR) return {0, errno};
        if (stops.Caught() != 0) {
            stopped = true;
            return {};
        }
    }
}

// Reads the first line of `fd` into `line`; false when a stop signal at
// the prompt interrupted the read first (`stops`, at the terminal only).
bool ReadLine(int fd, const std::string& from, std::string& line, const TPromptStops* stops) {
    char c;
    for (;;) {
        bool stopped = false;
        const TIoResult r = stops != nullptr ? ReadAtPrompt(fd, c, *stops, stopped) : ReadFull(fd, &c, 1);
        if (stopped) return false;
        if (r.Error != 0) {
            WipeString(line);
            CannotRead(from, r.Error);
        }
        if (r.Done == 0 || c == '\n') break;
        if (line.size() == MaxPasswordLine) {
            WipeString(line);
            throw Exception("the password in " + from + " is longer than " + std::to_string(MaxPasswordLine) +
                            " bytes");
        }
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

// A source without line ends (/dev/zero) is refused instead of read for ever.
std::string ReadPasswordLine(int fd, const std::string& from) {
    std::string line;
    ReadLine(fd, from, line, nullptr);
    return line;
}

namespace {

class Terminal {
public:
    Terminal() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC)) {
        if (fd_ < 0) throw EUsageError("no terminal to ask for the password: use --password-file or --password-fd");
    }
    ~Terminal() { ::close(fd_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Ctrl-Z while the echo is off gives the echo back before the process
    // stops, and asks again once it goes on (what was typed is dropped).
    std::string Ask(const char* prompt) {
        TPromptStops stops;
        for (;;) {
            termios saved{};
            const bool isTty = ::tcgetattr(fd_, &saved) == 0;
            if (isTty) {
                termios quiet = saved;
                quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
                RememberTerminal(fd_, saved);  // a signal at the prompt gives the echo back
                ::tcsetattr(fd_, TCSAFLUSH, &quiet);
            }
            // Only once the echo is off: what is typed as soon as the prompt
            // shows must neither be shown nor flushed away.
            Say(prompt);
            std::string line;
            bool read = false;
            try {
                read = ReadLine(fd_, "the terminal", line, &stops);
            } catch (...) {
                Restore(isTty, saved);
                throw;
            }
            Restore(isTty, saved);
            if (read) return line;
            WipeString(line);
            stops.Stop(stops.Caught());
        }
    }

private:
    void Restore(bool isTty, const termios& saved) {
        if (isTty) ::tcsetattr(fd_, TCSAFLUSH, &saved);
        ForgetTerminal();
        Say("\n");
    }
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

// The length rule, and the notes on what of the password counts. Without a
// cipher (identify, -c auto) each candidate's rule is its own.
void CheckKey(const Options& o, const std::string& key) {
    if (o.cipher == nullptr) return;
    const bool encrypt = o.command == Command::Encrypt;
    const std::string refusal = KeyRefusal(*o.cipher, encrypt, key.size());
    if (!refusal.empty()) throw Exception(refusal);
    if (o.quiet) return;
    if (key.empty()) Note("the password is empty");
    const std::size_t used = o.cipher->UsedKey;
    if (used != 0 && key.size() > used)
        Note(std::string(o.cipher->Title) + " uses only the first " + std::to_string(used) + " of the " +
             std::to_string(key.size()) + " characters of the password");
}

}  // namespace

std::string ReadPassword(const Options& o) {
    std::string key;
    if (o.passwordFd) {
        key = ToKeyText(ReadPasswordLine(*o.passwordFd, "descriptor " + std::to_string(*o.passwordFd)));
    } else if (o.passwordFile && *o.passwordFile == StandardStream) {
        key = ToKeyText(ReadPasswordLine(0, "standard input"));
    } else if (o.passwordFile) {
        const int fd = ::open(o.passwordFile->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) RaiseIoError(errno, *o.passwordFile);
        try {
            key = ToKeyText(ReadPasswordLine(fd, *o.passwordFile));
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    } else {
        Terminal terminal;
        key = ToKeyText(terminal.Ask("Password: "));
        try {
            CheckKey(o, key);
        } catch (...) {
            WipeString(key);
            throw;
        }
        if (o.command == Command::Encrypt) {
            std::string again = ToKeyText(terminal.Ask("Password again: "));
            const bool same = again == key;
            WipeString(again);
            if (!same) {
                WipeString(key);
                throw Exception("the passwords did not match");
            }
        }
        return key;
    }
    try {
        CheckKey(o, key);
    } catch (...) {
        WipeString(key);
        throw;
    }
    return key;
}

}  // namespace morvane::cli
