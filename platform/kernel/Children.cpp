#include "platform/kernel/Children.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace morvane::kernel {

namespace {

// Process id -> the start it belongs to. A reaper removes only its own
// entry: once a program has been reaped its id may already belong to a new
// start.
struct TRecord {
    std::mutex Lock;
    std::unordered_map<pid_t, std::uint64_t> Started;
    std::uint64_t LastStart = 0;
};

TRecord& Record() {
    static TRecord* record = new TRecord;  // outlives the reapers still blocked at exit
    return *record;
}

void Reap(std::future<pid_t> told, std::promise<int> ended) {
    pid_t pid = -1;
    try {
        pid = told.get();
    } catch (const std::future_error&) {
        return;  // the start was given up before a program ran
    }
    if (pid <= 0) return;
    std::uint64_t start = 0;
    {
        std::lock_guard<std::mutex> guard(Record().Lock);
        const auto it = Record().Started.find(pid);
        if (it != Record().Started.end()) start = it->second;
    }
    // The program is first waited for without being reaped: until its entry
    // is gone its id cannot name another process, so Signal may use it.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> guard(Record().Lock);
        const auto it = Record().Started.find(pid);
        if (it != Record().Started.end() && it->second == start) Record().Started.erase(it);
    }
    int status = 0;
    int rc = 0;
    while ((rc = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Any other outcome (ECHILD where SIGCHLD is ignored) also means the
    // program is gone, with no status to tell.
    ended.set_value(rc == pid ? status : -1);
}

}  // namespace

TReaper StartReaper() {
    TReaper reaper;
    std::promise<int> ended;
    reaper.Ended = ended.get_future().share();
    std::thread(Reap, reaper.Told.get_future(), std::move(ended)).detach();
    return reaper;
}

void Watch(pid_t pid, std::promise<pid_t>& reaper) {  // reaper: the Told of a TReaper
    try {
        std::lock_guard<std::mutex> guard(Record().Lock);
        Record().Started[pid] = ++Record().LastStart;
    } catch (...) {
        reaper.set_value(pid);  // the program runs: it must be reaped all the same
        throw;
    }
    reaper.set_value(pid);
}

bool Running(pid_t pid) {
    std::lock_guard<std::mutex> guard(Record().Lock);
    return Record().Started.count(pid) != 0;
}

bool Signal(pid_t pid, int signal) {
    std::lock_guard<std::mutex> guard(Record().Lock);
    return Record().Started.count(pid) != 0 && ::kill(pid, signal) == 0;
}

}  // namespace morvane::kernel
