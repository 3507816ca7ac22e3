#include "platform/rtl/PendingTemporaries.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace morvane {

namespace {

constexpr int Slots = 64;

// A slot's word holds a generation count above its two state bits, so that a
// handler can tell that a slot was reused while it read the path.
constexpr unsigned Free = 0, Filling = 1, Entered = 2, StateBits = 3;

struct TSlot {
    std::atomic<unsigned> Word{Free};
    char Path[PATH_MAX] = {};
};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the handler must not take a lock");

// Constant-initialised: it lies in zero pages until a slot is used, and
// costs the start of the program nothing.
constinit TSlot table[Slots];

}  // namespace

int EnterPendingTemporary(const char* path) noexcept {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) return -1;
    for (int i = 0; i < Slots; ++i) {
        unsigned word = table[i].Word.load(std::memory_order_relaxed);
        if ((word & StateBits) != Free) continue;
        const unsigned generation = (word & ~StateBits) + (StateBits + 1);
        if (!table[i].Word.compare_exchange_strong(word, generation | Filling, std::memory_order_acquire)) continue;
        std::memcpy(table[i].Path, path, length + 1);
        table[i].Word.store(generation | Entered, std::memory_order_release);
        return i;
    }
    return -1;
}

void LeavePendingTemporary(int slot) noexcept {
    if (slot < 0 || slot >= Slots) return;
    const unsigned word = table[slot].Word.load(std::memory_order_relaxed);
    table[slot].Word.store(word & ~StateBits, std::memory_order_release);
}

void RemovePendingTemporaries() noexcept {
    for (auto& slot : table) {
        const unsigned before = slot.Word.load(std::memory_order_acquire);
        if ((before & StateBits) != Entered) continue;
        char path[PATH_MAX];
        std::memcpy(path, slot.Path, sizeof path);
        path[PATH_MAX - 1] = '\0';
        if (slot.Word.load(std::memory_order_acquire) == before) ::unlink(path);
    }
}

std::vector<int> EndingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

void RemoveTemporariesAndReraise(int signal) noexcept {
    RemovePendingTemporaries();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);  // delivered with the default action once this handler returns
}

}  // namespace morvane
