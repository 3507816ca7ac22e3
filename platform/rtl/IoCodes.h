// This platform's error numbers as the run time's I/O error codes.
#pragma once

#include <string>

namespace morvane {

// errno -> the code an EInOutError carries (table in IoCodes.cpp).
int IoCodeFromErrno(int err);

// Raises EInOutError for errno `err` on `path`.
[[noreturn]] void RaiseIoError(int err, const std::string& path);

}  // namespace morvane
