/*
 * Resolves a login by trying sources in order and stopping at the first that answers. Two
 * process-wide values feed it, a map of logins keyed by the exact location text and one
 * replaceable password lookup, each created on first use. A login kept for a location therefore
 * hides the alias's registry entries until it is forgotten.
 */
#include "AliasLogin.h"

#include "Firebird_Location_DM.h"
#include "ktCommon.h"

#include <cstdlib>
#include <map>

namespace {

TPasswordLookup& Lookup()
{
    static TPasswordLookup lookup;
    return lookup;
}

std::map<std::string, TLogin>& KeptLogins()
{
    static std::map<std::string, TLogin> logins;
    return logins;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

void SetPasswordLookup(TPasswordLookup Lookup_)
{
    Lookup() = std::move(Lookup_);
}

void KeepLoginForLocation(const std::string& Location, const TLogin& Login)
{
    KeptLogins()[Location] = Login;
}

void ForgetLoginForLocation(const std::string& Location)
{
    KeptLogins().erase(Location);
}

TLogin EnvironmentLogin()
{
    const std::string user = Environment("ISC_USER");
    return {user.empty() ? "sysdba" : user, Environment("ISC_PASSWORD"), {}};
}

std::optional<TLogin> AliasLogin(const std::string& Alias, const std::string& Location)
{
    if (const auto kept = KeptLogins().find(Location); kept != KeptLogins().end())
        return kept->second;
    TFirebird_Location& registry = Firebird_Location();
    const std::string user = registry.GetUserName(Alias);
    const std::string role = registry.GetRoleName(Alias);
    if (user.empty() && role.empty())
        return std::nullopt;
    TLogin login = EnvironmentLogin();
    login.Role = role;
    // With alias user sysdba, ISC_USER unset and ISC_PASSWORD set, the names match and the
    // environment's password serves without a lookup.
    if (user.empty() || (SameText_kt(user, login.User) && !login.Password.empty()))
        return login;
    login.User = user;
    // Calling an empty std::function throws, so it is tested first.
    login.Password = Lookup() ? Lookup()(user, Location).value_or("") : std::string();
    return login;
}

bool IsLoginRefused(const std::string& Message)
{
    return Message.find("Your user name and password are not defined") != std::string::npos;
}
