#pragma once
// Passwords remembered in the desktop's keyring (its Secret Service), keyed
// by the user name and the database's location, so that an alias pointed at
// another server never sends a password there. Nothing is ever kept in a file.

#include <optional>
#include <string>

namespace gui {

class TKeyring {
public:
    // Whether a keyring service answers; false without a desktop session.
    static bool Available();
    // The remembered password, nothing when none is (or no keyring answers).
    static std::optional<std::string> Read(const std::string& User, const std::string& Location);
    // Remembers the password; false when the keyring did not take it.
    static bool Write(const std::string& User, const std::string& Location, const std::string& Password);
    // Forgets the password, if one was remembered.
    static void Remove(const std::string& User, const std::string& Location);
};

// Lets every connection by alias in this process find remembered passwords.
void UseKeyringForLogins();

} // namespace gui
