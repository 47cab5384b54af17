#include "Session_Keeper.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>

namespace webscope {
namespace {

// The file a location names on this machine: a plain path, or the path of a
// location on the local server; empty when that cannot be told from here.
std::string LocalFileOf(const std::string& Location)
{
    if (Location.starts_with('/'))
        return Location;
    for (std::string_view host : {"localhost:", "127.0.0.1:"})
        if (Location.starts_with(host) && Location.size() > host.size() && Location[host.size()] == '/')
            return Location.substr(host.size());
    return {};
}

} // namespace

TFileIdentity TFileIdentity::Of(const std::string& Location)
{
    const std::string path = LocalFileOf(Location);
    if (path.empty())
        return {};
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? TState::Gone : TState::Unknown};
    return {TState::Present, status.st_dev, status.st_ino};
}

std::unique_ptr<TChild_DataModule> TSessionKeeper::Take(const std::string& Location)
{
    const TFileIdentity now = TFileIdentity::Of(Location);
    FNoted[Location] = now;
    auto kept = FKept.find(Location);
    if (kept == FKept.end())
        return nullptr;
    std::unique_ptr<TChild_DataModule> session = std::move(kept->second.Session);
    const bool sameFile = kept->second.File == now;
    FKept.erase(kept);
    if (sameFile && BeginWork(*session))
        return session;
    return nullptr;
}

void TSessionKeeper::Keep(std::unique_ptr<TChild_DataModule> Session)
{
    if (!Session || !Session->IBDatabase_Basic->Connected() || !EndWork(*Session))
        return;
    const std::string location = Session->GetDatabase();
    auto noted = FNoted.find(location);
    if (noted == FNoted.end())
        return;
    const TFileIdentity before = noted->second;
    FNoted.erase(noted);
    const TFileIdentity now = TFileIdentity::Of(location);
    if (now == before && now.State != TFileIdentity::TState::Gone)
        FKept[location] = {std::move(Session), now};
}

// Starts the request's transaction: a round trip to the database that the
// request needs anyway, which a lost connection fails.
bool TSessionKeeper::BeginWork(TChild_DataModule& Session)
{
    try {
        Session.IBTransaction_Query_Basic->StartTransaction();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The next request starts its own transaction, which sees what was
// committed before it.
bool TSessionKeeper::EndWork(TChild_DataModule& Session)
{
    try {
        Session.IBQuery_Basic->Close();
        if (Session.IBTransaction_Query_Basic->InTransaction())
            Session.IBTransaction_Query_Basic->Rollback();
        Session.CommitDefaultTransaction();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace webscope
