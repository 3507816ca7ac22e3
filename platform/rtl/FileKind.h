// What a file that is not a regular one is, for the messages that refuse it.
#pragma once

#include <sys/stat.h>

namespace morvane {

// "a FIFO", "a symbolic link", ...; "not a regular file" for any other kind.
inline const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace morvane
