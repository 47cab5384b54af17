#pragma once
// The two error kinds of the database layer.

#include <stdexcept>
#include <string>
#include <vector>

// The layer's own errors (no client library, no location, transaction not
// active, empty statement, ...). Also the base of every server error, so one
// handler for database errors catches both kinds.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error the server (or the client library) reported. The message is the
// reported lines joined by CR LF, with one final period removed.
class EIBInterBaseError : public EDatabaseError {
public:
    EIBInterBaseError(const std::vector<std::string>& lines, long errorCode);

    // The first error code of the status vector (for example 335544665 for a
    // duplicate key), 0 when none was given.
    long IBErrorCode() const { return FErrorCode; }

    static std::string JoinMessageLines(const std::vector<std::string>& lines);

private:
    long FErrorCode;
};
