#pragma once
// Which login a connection by alias uses. First a login given in this process
// for the database's location (a login dialog's answer); else the alias's own
// user name and role with a password remembered for that user and location
// (or ISC_PASSWORD when the user is ISC_USER); else the connection's own
// settings: ISC_USER and ISC_PASSWORD, else SYSDBA. Passwords stay in memory.

#include "LoginFile.h"

#include <functional>
#include <optional>
#include <string>

// Remembered passwords: a windowed program installs a lookup of the desktop's
// keyring; without one nothing is remembered.
using TPasswordLookup = std::function<std::optional<std::string>(const std::string& User, const std::string& Location)>;
void SetPasswordLookup(TPasswordLookup Lookup);

// Keeps Login for Location for the rest of the process, in memory only.
void KeepLoginForLocation(const std::string& Location, const TLogin& Login);
void ForgetLoginForLocation(const std::string& Location);

// The login for Alias at Location; nothing when neither the alias nor this
// process gave one, and the connection's own settings apply.
std::optional<TLogin> AliasLogin(const std::string& Alias, const std::string& Location);

// ISC_USER and ISC_PASSWORD, else SYSDBA with no password.
TLogin EnvironmentLogin();

// Whether a connection's error message says the server refused the login.
bool IsLoginRefused(const std::string& Message);
