#include "Served_Login.h"

#include "IBDatabase.h"
#include "LoginFile.h"

#include <cstdlib>
#include <optional>

namespace webscope {
namespace {

const std::optional<TLogin>& ServedLogin()
{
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

void UseServedLogin(TIBDatabase& Database)
{
    const std::optional<TLogin>& login = ServedLogin();
    if (!login)
        return;
    Database.SetUserName(login->User);
    Database.SetPassword(login->Password);
    Database.SetRoleName(login->Role);
}

} // namespace webscope
