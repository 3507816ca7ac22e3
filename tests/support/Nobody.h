// Runs a check as the user nobody in a child process, for tests of what
// another local user can reach. Needs root; NobodyReason tells why not.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace morvane::test {

constexpr uid_t NobodyUid = 65534;
constexpr gid_t NobodyGid = 65534;

// Empty when checks as nobody can run here; else the reason for a skip.
inline std::string NobodyReason() { return ::geteuid() == 0 ? "" : "becoming nobody needs root"; }

// Runs `body` (which should only make system calls: the child of a threaded
// process) as nobody and returns its result (0 to 255), or -1 when the child
// could not become nobody or did not end normally.
template <typename F>
int AsNobody(F body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGid) != 0 || ::setuid(NobodyUid) != 0) ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// Makes `path` a folder as /tmp is: sticky, and everybody may write it.
inline std::string MakeSharedFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0700);
    ::chmod(path.c_str(), 01777);
    return path;
}

// How many of `paths` nobody can open for reading (-1: the check could not run).
inline int OpenedByNobody(const std::vector<std::string>& paths) {
    return AsNobody([&paths] {
        int opened = 0;
        for (const auto& p : paths) {
            const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
            if (fd >= 0) {
                ++opened;
                ::close(fd);
            }
        }
        return opened;
    });
}

}  // namespace morvane::test
