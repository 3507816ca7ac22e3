// Path expansion and file identity on this platform.
#pragma once

#include <string>

namespace morvane {

// The full path of `path`: made absolute against the current directory, with
// "." and ".." components and repeated separators resolved as text (no
// symbolic link is followed, no case folded: file names are case-sensitive
// here). The empty path expands to the current directory.
std::string ExpandFileName(const std::string& path);

// True when both paths name one file: their expanded paths are equal, or both
// exist and are the same device and inode (hard links, symbolic links and
// case-insensitive file systems).
bool SameFile(const std::string& a, const std::string& b);

// True when the open descriptor `fd` is the file `path` names.
bool SameFile(int fd, const std::string& path);

}  // namespace morvane
