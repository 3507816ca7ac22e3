// Starting the wiper program on a file: the file's path followed directly by
// "/C100" is the program's parameter text.
#pragma once

#include <functional>
#include <string>

#include "exec/Launcher.h"

namespace morvane {

// Where the wiper program lies once the launcher window has placed it; empty when it could not.
using TWiperLocation = std::function<std::string()>;

inline void StartWiper(TExec& exec, const TWiperLocation& program, const std::string& file) {
    exec.SetProgName(program ? program() : std::string());
    exec.SetProgParams(file + "/C100");
    exec.Execute();
}

}  // namespace morvane
