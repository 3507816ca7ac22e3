// The run time's exception classes.
//
// Every failure of the system is one of these (or a class derived from
// Exception); the message is the system's own text, shown as it stands.
#pragma once

#include <exception>
#include <string>

namespace morvane {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// A file operation failed. ErrorCode is the run time's I/O error code and
// selects the message; Path names the file, for callers that report it.
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, std::string path = {});
    int ErrorCode() const noexcept { return errorCode_; }
    const std::string& Path() const noexcept { return path_; }

    static std::string MessageFor(int errorCode);

private:
    int errorCode_;
    std::string path_;
};

// The silent exception: it ends an operation the user chose to stop and is
// never shown.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// The memory a piece of work needs could not be had (std::bad_alloc in the
// run time's words).
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// A file that a component writes as a whole could not be created.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
};

// An output that was to be a new file found a file of its name.
class EOutputExistsError : public Exception {
public:
    explicit EOutputExistsError(std::string path) : Exception(path + " exists"), path_(std::move(path)) {}
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

// A source file grew, shrank or was written while it was read: the output
// would not be what the file held at any one time.
class ESourceChangedError : public Exception {
public:
    explicit ESourceChangedError(const std::string& path) : Exception(path + " changed while it was read") {}
};

// Text that cannot be turned into the 8-bit character set.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace morvane
