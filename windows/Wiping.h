// Starting the wiper program on a file: the file's path followed directly by
// "/C100" is the program's parameter text.
#pragma once

#include <functional>
#include <string>

#include "exec/Launcher.h"
#include "job/FileJob.h"

namespace morvane {

// Where the wiper program lies once the launcher window has placed it; empty when it could not.
using TWiperLocation = std::function<std::string()>;

inline void StartWiper(TExec& exec, const TWiperLocation& program, const std::string& file) {
    exec.SetProgName(program ? program() : std::string());
    exec.SetProgParams(file + "/C100");
    exec.Execute();
}

// The file job's wiper in the windows: the wiper program through Exec1.
class TExecWiper final : public IWiper {
public:
    TExecWiper(TExec& exec, const TWiperLocation& program) : exec_(exec), program_(program) {}
    void Wipe(const std::string& path) override { StartWiper(exec_, program_, path); }

private:
    TExec& exec_;
    const TWiperLocation& program_;
};

}  // namespace morvane
