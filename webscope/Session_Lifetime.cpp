/*
 * Sets up a request's session and exchanges it with a keeper, which may be null.
 */
#include "Session_Lifetime.h"

#include "Served_Login.h"

#include <utility>

namespace webscope {

std::unique_ptr<TChild_DataModule> TSessionLifetime::NewSession()
{
    auto session = std::make_unique<TChild_DataModule>(TSessionProgram::Webscope);
    UseServedLogin(*session);
    TIBTransaction& reading = *session->IBTransaction_Query_Basic;
    reading.SetReadOnly(true);
    reading.SetDefaultAction(TTransactionAction::taRollback);
    // The table is written once, top to bottom: no row is needed again.
    session->IBQuery_Basic->SetUniDirectional(true);
    return session;
}

bool TSessionLifetime::TakeKept(std::unique_ptr<TChild_DataModule>& Session, const std::string& Location) const
{
    if (!FKeeper)
        return false;
    std::unique_ptr<TChild_DataModule> kept = FKeeper->Take(Location);
    if (!kept)
        return false;
    // The kept session is in place before Keep gets the replaced one. Keep drops an unconnected
    // session before it touches the note Take just made for this location.
    FKeeper->Keep(std::exchange(Session, std::move(kept)));
    return true;
}

void TSessionLifetime::End(std::unique_ptr<TChild_DataModule> Session) const
{
    // Without a keeper, Session is destroyed with the parameter.
    if (FKeeper)
        FKeeper->Keep(std::move(Session));
}

} // namespace webscope
