// The wiper program on disk while the launcher window is open.
//
// Deploy writes the program (built into the application) to a new private
// folder of this running instance, in the first place that can hold it and
// run it: the user's runtime folder, the user's cache folder, the temporary
// folder. A place on a file system mounted noexec is passed over. Path() is
// then the ProgName of every Exec1. Remove deletes the file and the folder;
// a failed deletion is ignored. When no place will do, an installed raze
// (libexec/morvane/raze) is used as it stands, and never removed.
//
// The folder stays locked while this instance holds it. Deploy first removes
// the copies that killed instances of this user left in the places: folders
// of the same form that nobody holds locked.
#pragma once

#include <string>
#include <vector>

namespace morvane {

class TWiperProgram {
public:
    TWiperProgram() = default;
    ~TWiperProgram() { Remove(); }
    TWiperProgram(const TWiperProgram&) = delete;
    TWiperProgram& operator=(const TWiperProgram&) = delete;

    // The places to try, in order: $XDG_RUNTIME_DIR, $XDG_CACHE_HOME (or
    // ~/.cache), $TMPDIR, /tmp; those not set are left out.
    static std::vector<std::string> Places();

    // Other places to try instead of Places() (empty: Places() again).
    void SetPlaces(std::vector<std::string> places) { places_ = std::move(places); }

    // The installed program to fall back on (the build's install path unless set).
    void SetInstalledProgram(std::string path) { installed_ = std::move(path); }

    // Raises EFCreateError ("Cannot create file %s", naming the first path
    // that could not be created) when no place can hold the program and no
    // installed one can run.
    void Deploy();
    void Remove() noexcept;

    // The program file (empty before Deploy and after Remove).
    const std::string& Path() const { return path_; }

private:
    // Places the program in `place`; false (with `failed`, the path that
    // could not be made) when it cannot.
    bool DeployIn(const std::string& place, std::string& failed);

    std::vector<std::string> places_;
    std::string installed_;
    std::string folder_;
    std::string path_;
    bool placed_ = false;  // path_ is our own copy, to be removed
    int folderLock_ = -1;  // the folder, open and locked while placed
};

}  // namespace morvane
