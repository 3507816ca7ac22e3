/*
 * Builds an I/O error from its code: the constructor gets the message from MessageFor and keeps
 * the code and path beside it.
 */
#include "platform/rtl/Exceptions.h"

#include "platform/rtl/IoCodes.h"

namespace morvane {

EInOutError::EInOutError(int errorCode, std::string path)
    : Exception(MessageFor(errorCode)), errorCode_(errorCode), path_(std::move(path)) {}

std::string EInOutError::MessageFor(int errorCode) {
    using namespace IoCode;
    switch (errorCode) {
        case FileNotFound: return "File not found";
        case InvalidFilename: return "Invalid filename";
        case TooManyOpenFiles: return "Too many open files";
        case FileAccessDenied: return "File access denied";
        case InvalidDrive: return "Invalid drive";
        case ReadBeyondEnd: return "Read beyond end of file";
        case DiskFull: return "Disk full";
        case InvalidNumericInput: return "Invalid numeric input";
        // A code with no text of its own puts its number in the message, so that it can still be
        // told apart.
        default: return "I/O error " + std::to_string(errorCode);
    }
}

}  // namespace morvane
