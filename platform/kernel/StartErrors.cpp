#include <cerrno>

#include "platform/kernel/Kernel.h"

namespace morvane {

// Each errno that can end a start takes the launcher code closest in meaning;
// the launcher turns the code into its message. Unknown causes read as
// "file not found", the launcher's catch-all.
int StartErrorCode(int err) {
    // clang-format off
    switch (err) {
        case ENOENT:                                    return 2;   // file not found
        case ENOTDIR: case ENAMETOOLONG: case ELOOP:    return 3;   // path not found
        case EACCES: case EPERM: case ETXTBSY:
        case EISDIR:                                    return 5;   // access denied / sharing violation
        case ENOMEM: case EAGAIN: case E2BIG:
        case EMFILE: case ENFILE:                       return 8;   // out of memory (or of another resource)
        case ENOEXEC: case ELIBBAD:                     return 11;  // not a valid program
        default:                                        return 2;
    }
    // clang-format on
}

}  // namespace morvane
