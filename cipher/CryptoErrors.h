// Errors of the cipher components and the cipher windows.
#pragma once

#include "platform/rtl/Exceptions.h"

namespace morvane {

// Source and output name the same file.
class EGeneralFuckUp : public Exception {
public:
    using Exception::Exception;
};

// A cipher component refuses its settings (a key it cannot use, a call out of order).
class ECryptoError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* SameFileMessage = "The output and input cannot be the same";

}  // namespace morvane
