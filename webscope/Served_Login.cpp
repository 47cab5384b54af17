/*
 * Reads the login file on first use and keeps the result, even when none is named, until the
 * process ends.
 */
#include "Served_Login.h"

#include "Basic_Firebird_DataModule.h"
#include "LoginFile.h"

#include <cstdlib>
#include <optional>

namespace webscope {
namespace {

const std::optional<TLogin>& ServedLogin()
{
    // A throw while reading leaves this unset, so the next call tries again.
    static const std::optional<TLogin> login = []() -> std::optional<TLogin> {
        const char* path = std::getenv("WEBSCOPE_LOGIN_FILE");
        if (!path || !*path)
            return std::nullopt;
        return ReadLoginFile(path);
    }();
    return login;
}

} // namespace

void ReadServedLogin()
{
    ServedLogin();
}

void UseServedLogin(TBasic_DataModule& Session)
{
    if (const std::optional<TLogin>& login = ServedLogin())
        Session.SetLogin(*login);
}

} // namespace webscope
