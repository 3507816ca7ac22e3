#include "cli/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cipher/CryptoErrors.h"

namespace morvane::cli {

namespace {

// What SOURCE or OUTPUT is: the open stream for "-", else the file named.
bool Identify(const std::string& name, int stream, struct stat& st) {
    return name == StandardStream ? ::fstat(stream, &st) == 0 : ::stat(name.c_str(), &st) == 0;
}

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Objects whose bytes two readers would take from each other, or share a
// position on; a terminal or /dev/null is not one.
bool Shared(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); }

// A named character device is opened for the look, as it would be to be
// written; one that cannot be opened is left for the run to report.
bool IsTerminal(const std::string& output, const struct stat& st) {
    if (output == StandardStream) return ::isatty(STDOUT_FILENO) == 1;
    if (!S_ISCHR(st.st_mode)) return false;
    const int fd = ::open(output.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

bool PasswordSharesStandardInput(const Options& o, const struct stat& in) {
    struct stat pw {};
    if (o.passwordFd) return ::fstat(*o.passwordFd, &pw) == 0 && Same(pw, in);
    if (o.passwordFile) return ::stat(o.passwordFile->c_str(), &pw) == 0 && Same(pw, in);
    return false;
}

}  // namespace

int SourceDescriptor(const Options& o) { return o.source == StandardStream ? STDIN_FILENO : -1; }

void CheckStreams(const Options& o) {
    struct stat in {
    }, out{};
    const bool haveIn = Identify(o.source, STDIN_FILENO, in);
    const bool haveOut = Identify(o.output, STDOUT_FILENO, out);
    if (o.source == StandardStream && haveIn && Shared(in) && PasswordSharesStandardInput(o, in))
        throw EUsageError(StandardInputTwice);
    const bool throughStream = o.source == StandardStream || o.output == StandardStream;
    if (throughStream && haveIn && haveOut && S_ISREG(in.st_mode) && Same(in, out)) throw Exception(SameFileMessage);
    if (o.command == Command::Encrypt && (haveOut || o.output == StandardStream) && IsTerminal(o.output, out))
        throw Exception("refusing to write encrypted data to a terminal; name an OUTPUT or redirect");
    if (o.output != StandardStream && haveOut && S_ISBLK(out.st_mode) && !o.force)
        throw EFileRefused(o.output, "is a block device; use --force to write over it");
}

}  // namespace morvane::cli
