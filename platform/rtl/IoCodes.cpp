#include "platform/rtl/IoCodes.h"

#include <cerrno>

#include "platform/rtl/Exceptions.h"

namespace morvane {

// The run time knows the codes of a DOS-like system; each errno that has a
// counterpart there takes it. Every other errno e becomes 1000 + e, shown as
// "I/O error 10xx", so the number still tells the cause.
int IoCodeFromErrno(int err) {
    // clang-format off
    switch (err) {
        case ENOENT:                                   return 2;    // File not found
        case ENOTDIR: case ENAMETOOLONG: case EINVAL:
        case ELOOP:                                    return 3;    // Invalid filename
        case EMFILE: case ENFILE:                      return 4;    // Too many open files
        case EACCES: case EPERM: case EROFS:
        case EISDIR: case ETXTBSY:                     return 5;    // File access denied
        case ENOSPC: case EDQUOT: case EFBIG:          return 101;  // Disk full
        default:                                       return 1000 + err;
    }
    // clang-format on
}

void RaiseIoError(int err, const std::string& path) { throw EInOutError(IoCodeFromErrno(err), path); }

}  // namespace morvane
