#include "platform/rtl/IoCodes.h"

#include <cerrno>

#include "platform/rtl/Exceptions.h"

namespace morvane {

// The run time knows the codes of a DOS-like system; each errno that has a
// counterpart there takes it, every other one travels as ErrnoBase + errno.
int IoCodeFromErrno(int err) {
    using namespace IoCode;
    // clang-format off
    switch (err) {
        case ENOENT:                                   return FileNotFound;
        case ENOTDIR: case ENAMETOOLONG: case EINVAL:
        case ELOOP:                                    return InvalidFilename;
        case EMFILE: case ENFILE:                      return TooManyOpenFiles;
        case EACCES: case EPERM: case EROFS:
        case EISDIR: case ETXTBSY:                     return FileAccessDenied;
        case ENOSPC: case EDQUOT: case EFBIG:          return DiskFull;
        default:                                       return ErrnoBase + err;
    }
    // clang-format on
}

void RaiseIoError(int err, const std::string& path) { throw EInOutError(IoCodeFromErrno(err), path); }

}  // namespace morvane
