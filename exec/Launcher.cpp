#include "exec/Launcher.h"

#include <chrono>
#include <thread>

#include "platform/kernel/Kernel.h"

namespace morvane {

namespace {

// The pause at the end of each wait pass.
constexpr std::chrono::milliseconds WaitPass{5};

}  // namespace

// The launcher's start error codes and their texts; every code not listed
// reads "File Not Found".
const char* StartErrorMessage(int code) {
    // clang-format off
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
    // clang-format on
}

TExec::TExec() = default;

void TExec::Execute() {
    FMessage.clear();
    FReturncode = 0;
    FReasoncode = 0;
    FInstance = 0;
    const auto started = std::chrono::steady_clock::now();

    const TStartResult result = WinExec(FProgName, FProgParams);
    if (result.ErrorCode != 0) {
        FReturncode = 1;
        FReasoncode = static_cast<std::int16_t>(result.ErrorCode);
        FMessage = StartErrorMessage(result.ErrorCode);
        return;
    }
    FInstance = result.Instance;
    if (!FWait) return;

    for (;;) {
        if (GetModuleUsage(FInstance) <= 0) return;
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
