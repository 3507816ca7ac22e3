// A FUSE mount (bindfs) of a folder: a file system without unnamed files
// (O_TMPFILE), for the fallback to named temporary files. Needs root, bindfs
// and /dev/fuse; Reason() tells why it could not be mounted.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Spawn.h"

namespace morvane::test {

// Runs a program found on PATH to its end; its exit status, or -1.
inline int RunProgram(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = Spawn(args[0], {args.begin() + 1, args.end()}, &actions, true);
    ::posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class TBindfs {
public:
    // Mounts `folder` (made here) at `point` (made here).
    TBindfs(const std::string& folder, const std::string& point) : point_(point) {
        if (::geteuid() != 0) {
            reason_ = "mounting needs root";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            reason_ = "no /dev/fuse";
            return;
        }
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(point);
        if (RunProgram({"bindfs", folder, point}) != 0) {
            reason_ = "bindfs is missing or cannot mount here (scripts/setup.sh installs it)";
            return;
        }
        mounted_ = true;
    }
    ~TBindfs() {
        if (mounted_ && RunProgram({"fusermount", "-u", point_}) != 0) RunProgram({"umount", point_});
    }
    TBindfs(const TBindfs&) = delete;
    TBindfs& operator=(const TBindfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string point_;
    std::string reason_;
    bool mounted_ = false;
};

}  // namespace morvane::test
