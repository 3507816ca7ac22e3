// Starting a program for the tests: posix_spawn with the argument vector
// built once, here.
#pragma once

#include <spawn.h>

#include <string>
#include <vector>

extern char** environ;

namespace morvane::test {

// Starts `program` (looked up on PATH when `search`) with `args` after it
// and `actions` applied; the process id, or -1.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                   const posix_spawn_file_actions_t* actions, bool search = false) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int err = search ? ::posix_spawnp(&pid, program.c_str(), actions, nullptr, argv.data(), environ)
                           : ::posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environ);
    return err == 0 ? pid : -1;
}

}  // namespace morvane::test
