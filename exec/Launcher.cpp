#include "exec/Launcher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/kernel/Kernel.h"
#include "platform/rtl/FullIo.h"

namespace morvane {

namespace {

// The pause at the end of each wait pass.
constexpr std::chrono::milliseconds WaitPass{5};

// The most of a program's standard error that is kept.
constexpr std::size_t MaxErrorOutput = 64 * 1024;

// The reading end of a pipe that becomes the program's standard error.
class TErrorPipe {
public:
    explicit TErrorPipe(bool wanted) {
        if (wanted && ::pipe2(fds_, O_CLOEXEC) == 0) ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    }
    ~TErrorPipe() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    TErrorPipe(const TErrorPipe&) = delete;
    TErrorPipe& operator=(const TErrorPipe&) = delete;

    int WritingEnd() const { return fds_[1]; }
    // Once the program has it: only the program may hold the writing end,
    // so that the pipe ends when the program does.
    void CloseWritingEnd() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }
    // Takes what the program has written so far.
    void Drain(std::string& into) {
        char buffer[4096];
        while (fds_[0] >= 0) {
            const TIoResult r = ReadFull(fds_[0], buffer, sizeof buffer);  // ends at EAGAIN: nothing more for now
            const std::size_t room = MaxErrorOutput - std::min(MaxErrorOutput, into.size());
            into.append(buffer, std::min(room, r.Done));
            if (r.Done < sizeof buffer) return;
        }
    }

private:
    int fds_[2] = {-1, -1};
};

int ExitStatusOf(int waitStatus) {
    if (waitStatus < 0) return -1;
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

// The launcher's start error codes and their texts; every code not listed
// reads "File Not Found".
const char* StartErrorMessage(int code) {
    // Codes 12 and 13, and 10 and 15, have the same text.
    // clang-format off
    // NOLINTBEGIN(bugprone-branch-clone): a table, not logic
    switch (code) {
        case 0:  return "Out Of Memory";
        case 3:  return "Path Not Found";
        case 5:  return "Sharing Violation";
        case 6:  return "Library/Segment Error";
        case 8:  return "Out of Memory";
        case 10: return "Incorrect Windows Version";
        case 11: return "Invalid File";
        case 12: return "Incorrect DOS Version";
        case 13: return "Incorrect DOS Version";
        case 14: return "No Association for File Type";
        case 15: return "Incorrect Windows Version";
        case 16: return "Program Already Running";
        case 19: return "File is Compressed";
        case 20: return "Invalid DLL";
        case 21: return "Program Requires 32-bit Extensions";
        default: return "File Not Found";
    }
    // NOLINTEND(bugprone-branch-clone)
    // clang-format on
}

TExec::TExec() = default;

bool TExec::SignalProgram(int signal) const { return morvane::SignalProgram(FInstance, signal); }

void TExec::Execute() {
    FMessage.clear();
    FReturncode = 0;
    FReasoncode = 0;
    FInstance = 0;
    FExitStatus = -1;
    FErrorOutput.clear();
    const auto started = std::chrono::steady_clock::now();

    TErrorPipe errors(FWait && FCaptureErrors);
    const TStartResult result = WinExec(FProgName, FProgParams, errors.WritingEnd());
    errors.CloseWritingEnd();
    if (result.ErrorCode != 0) {
        FReturncode = 1;
        FReasoncode = static_cast<std::int16_t>(result.ErrorCode);
        FMessage = StartErrorMessage(result.ErrorCode);
        return;
    }
    FInstance = result.Instance;
    if (!FWait) return;

    for (;;) {
        errors.Drain(FErrorOutput);
        if (GetModuleUsage(FInstance) <= 0) {
            errors.Drain(FErrorOutput);
            FExitStatus = result.Ended.valid() ? ExitStatusOf(result.Ended.get()) : -1;
            return;
        }
        if (ProcessMessages) ProcessMessages();
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        if (FTimeout != 0 && elapsed.count() > FTimeout) {
            FReturncode = 2;
            return;
        }
        std::this_thread::sleep_for(WaitPass);
    }
}

}  // namespace morvane
