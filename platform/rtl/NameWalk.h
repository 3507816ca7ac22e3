// Following symbolic links only where the kernel's protection of shared
// folders would (fs.protected_symlinks), on every component of a path.
//
// In a sticky folder that others may write (as /tmp), a link is followed
// only when it belongs to this user or to the folder's owner: anyone else's
// link there could send a privileged run to a file of its choosing. The
// kernel checks only the last component, and only where the setting is on;
// this walk checks each one, whatever the setting, for sources and outputs
// alike.
#pragma once

#include <sys/stat.h>

#include <string>

namespace morvane {

struct TWalkedPath {
    // What the path reaches, every link on the way resolved; from a
    // component that does not exist (or cannot be looked at) on, the rest
    // stands as it was given, for the open that follows to tell why not.
    std::string Path;
    // The last component is a link in /proc that names no path (a pipe or
    // a socket behind /dev/stdout): the kernel follows it.
    bool KernelLink = false;
    // The link the rule refused, as reached; empty when none was.
    std::string Refused;
    // More links than the kernel follows in one lookup.
    bool Loop = false;
};

// Resolves the links of `path`; stops at the first refused one.
TWalkedPath WalkPath(const std::string& path);

// The same, raising EInOutError 5 ("File access denied", the kernel's
// answer) on a refused link, and 3 on a loop.
TWalkedPath WalkLinks(const std::string& path);

// The kernel's rule for a link in `folder`, with `link` the link's own status.
bool MayFollowLink(const struct stat& folder, const struct stat& link);

// The kernel's rule for opening an existing regular file or FIFO with
// O_CREAT (fs.protected_regular = 2, fs.protected_fifos = 2): in a sticky
// folder that others or the group may write, only files of this user or
// of the folder's owner. Writing another user's file there would give that
// user what is written.
bool MayWriteExisting(const struct stat& folder, const struct stat& file);

// The folder part of a path ("." for a bare name, "/" for the root).
std::string FolderOf(const std::string& path);

}  // namespace morvane
