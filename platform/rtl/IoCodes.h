// This platform's error numbers as the run time's I/O error codes.
#pragma once

#include <string>

namespace morvane {

// The codes of the run time's table, each with its message (EInOutError).
namespace IoCode {
inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int FileAccessDenied = 5;
inline constexpr int InvalidDrive = 15;
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int InvalidNumericInput = 106;

// An errno that the table has no code for travels as ErrnoBase + errno,
// shown as "I/O error 10xx", so that the number still tells the cause.
inline constexpr int ErrnoBase = 1000;
}  // namespace IoCode

// errno -> the code an EInOutError carries (table in IoCodes.cpp).
int IoCodeFromErrno(int err);

// The errno a code carries, or 0 for a code of the table.
inline int ErrnoOfIoCode(int code) { return code >= IoCode::ErrnoBase ? code - IoCode::ErrnoBase : 0; }

// Raises EInOutError for errno `err` on `path`.
[[noreturn]] void RaiseIoError(int err, const std::string& path);

}  // namespace morvane
