#pragma once
// A Firebird login kept in a file for unattended runs (Datloader's command
// line, Webscope): "user=", "password=" and "role=" lines. The file is refused
// unless only its owner may read or write it.

#include "DBErrors.h"

#include <string>

// A login file that cannot be used; the message names the file and the reason.
class ELoginFileError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

struct TLogin {
    std::string User;
    std::string Password;
    std::string Role;
};

// Reads the login file at path. Each line is "key=value" with the key one of
// user, password, role (any case); the value is the rest of the line as it
// stands (a password may hold any printable character); blank lines and lines
// starting with '#' are skipped. Raises ELoginFileError when the file cannot
// be read, when its group or others have any access, when it names no user,
// or when a line is not one of these; no message ever quotes a value.
TLogin ReadLoginFile(const std::string& path);
