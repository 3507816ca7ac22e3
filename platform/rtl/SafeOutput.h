// An output file that appears only when it is complete.
//
// The bytes go to an unnamed file (O_TMPFILE) in the output's folder, which
// nobody else can open and which vanishes with the process, whatever ends
// it. Commit flushes it to disk, gives it its final mode and links it in:
// under the output's name at once when it is to be a new file, or under a
// fresh temporary name renamed over the output when it replaces one, so an
// existing output is replaced in one step. On a file system without unnamed
// files a named temporary file (".NAME.xxxxxx.morvane-part", see
// TemporaryNames) stands in; it is entered among the pending temporaries,
// which a signal handler removes, and locked, so that the sweep of a later
// run can tell it from one a killed run left behind. That sweep comes with
// the first output of a process in each folder.
//
// Until Commit an existing output is untouched, and a TSafeOutput destroyed
// without Commit leaves nothing. The file is mode 0600 while it is written
// and takes its final mode (the mode and, where allowed, the owner of the
// file it replaces, or 0666 less the umask) just before it gets its name.
//
// Links on the way to the output are followed only where the kernel's
// protection of sticky world-writable folders would (NameWalk): another
// user's link there is refused with "File access denied", and so is another
// user's existing file or FIFO in a shared sticky folder (the kernel's
// fs.protected_regular and fs.protected_fifos). An output that exists and
// is not a regular file (a device, a FIFO, a pipe behind /dev/stdout) is
// written directly.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

// With deferred flushes, Commit gives the output its name without waiting
// for it to reach the disk; the caller flushes every file system it wrote
// to at once (syncfs) before it reports the work as done. A run over many
// small files is thus not one disk flush per file, and a crash before the
// flush loses only outputs whose sources are still there.
void DeferOutputFlushes(bool deferred);

class TSafeOutput {
public:
    // With `replace` false the output must be a new file: a file of that
    // name raises EOutputExistsError, at once or, when it appeared while
    // the output was written, at Commit, and is kept as it is.
    explicit TSafeOutput(std::string path, bool replace = true);
    ~TSafeOutput();
    TSafeOutput(const TSafeOutput&) = delete;
    TSafeOutput& operator=(const TSafeOutput&) = delete;

    // Writes all `count` bytes or raises EInOutError (101 when the disk is full).
    void Write(const void* buffer, std::size_t count);
    // Makes the output final.
    void Commit();
    // A new output is made as cp makes a copy: with the permission bits of
    // the regular file open at `source`, less the umask, in place of 0666
    // less the umask (a 0600 source gives a 0600 output). A file that is
    // replaced keeps its own mode.
    void KeepModeOf(int source);

    const std::string& Path() const { return path_; }

private:
    void OpenNamedTemporary();
    void GiveFinalMode();
    int LinkUnnamedAs(const std::string& name);
    void LinkUnnamed();
    void PlaceWithoutReplacing();
    void Discard() noexcept;

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file finally replaced or created
    std::string temp_;    // the temporary name, while there is one
    int fd_ = -1;
    int lock_ = -1;     // the temporary's lock while its name goes
    int pending_ = -1;  // slot among the pending temporaries
    bool replace_;
    bool direct_ = false;  // writing the target itself
    bool unnamed_ = false;
    bool replaces_ = false;  // the target exists: its mode and owner carry over
    mode_t mode_ = 0;
    mode_t umask_ = 0;  // of a new output
    uid_t owner_ = 0;
    gid_t group_ = 0;
    bool committed_ = false;
    static constexpr std::uint64_t WritebackStep = 8 << 20;
    std::uint64_t written_ = 0;    // bytes written so far
    std::uint64_t startedTo_ = 0;  // bytes whose writing to disk has been started
};

}  // namespace morvane
