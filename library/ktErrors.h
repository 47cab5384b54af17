#pragma once
// Error kinds raised by the library's components.

#include <stdexcept>
#include <string>

// A file could not be opened (also "File not found").
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read or write failed; ErrorCode is the system's errno value (0 when unknown).
class EInOutError : public std::runtime_error {
public:
    EInOutError(const std::string& message, int errorCode)
        : std::runtime_error(message), ErrorCode(errorCode) {}
    int ErrorCode;
};
