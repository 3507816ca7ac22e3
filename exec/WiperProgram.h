// The wiper program on disk while the launcher window is open.
//
// Deploy writes the program (built into the application) to a private folder
// of this running instance; Path() is then the ProgName of every Exec1.
// Remove deletes the file and the folder; a failed deletion is ignored.
#pragma once

#include <string>

namespace morvane {

class TWiperProgram {
public:
    TWiperProgram() = default;
    ~TWiperProgram() { Remove(); }
    TWiperProgram(const TWiperProgram&) = delete;
    TWiperProgram& operator=(const TWiperProgram&) = delete;

    // Raises EFCreateError ("Cannot create file %s") when the file cannot be written.
    void Deploy();
    void Remove() noexcept;

    // The program file (empty before Deploy and after Remove).
    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

}  // namespace morvane
