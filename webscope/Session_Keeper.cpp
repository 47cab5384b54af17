#include "Session_Keeper.h"

#include "DBFields.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <vector>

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

// The session's own attachment as its database lists it: the number and
// the moment it began; the same text from another connection to the same
// database only.
const char* const kAttachmentSql = "select MON$ATTACHMENT_ID || ' ' || MON$TIMESTAMP from MON$ATTACHMENTS "
                                   "where MON$ATTACHMENT_ID = CURRENT_CONNECTION";
const char* const kListsAttachmentSql = "select count(*) from MON$ATTACHMENTS "
                                        "where MON$ATTACHMENT_ID || ' ' || MON$TIMESTAMP = ?";

// The first cell of a one-row select, read in the session's query; its
// transaction is rolled back.
std::string FirstCell(TChild_DataModule& Session, const char* Sql, const std::vector<TFbParam>& Params = {})
{
    TIBQuery& query = *Session.IBQuery_Basic;
    query.SetSelectParams(Params);
    Session.OpenQuery(Sql);
    std::string cell = query.Eof() ? "" : query.Fields(0).AsString();
    query.Close();
    query.SetSelectParams({});
    Session.IBTransaction_Query_Basic->Rollback();
    return cell;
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
    TNoted& noted = FNoted[Location];
    noted = {TFileIdentity::Of(Location), {}};
    auto kept = FKept.find(Location);
    if (kept == FKept.end())
        return nullptr;
    std::unique_ptr<TChild_DataModule> session = std::move(kept->second.Session);
    const bool sameFile = kept->second.Noted.File == noted.File;
    TServerView server = kept->second.Noted.Server;
    FKept.erase(kept);
    if (!sameFile)
        return nullptr;
    if (noted.File.State == TFileIdentity::TState::Unknown && !ServerShowsSameFile(*session, server))
        return nullptr;
    if (!BeginWork(*session))
        return nullptr;
    noted.Server = server;
    return session;
}

void TSessionKeeper::Keep(std::unique_ptr<TChild_DataModule> Session)
{
    if (!Session || !Session->IBDatabase_Basic->Connected() || !EndWork(*Session))
        return;
    const std::string location = Session->GetDatabase();
    auto found = FNoted.find(location);
    if (found == FNoted.end())
        return;
    TNoted noted = found->second;
    FNoted.erase(found);
    const TFileIdentity now = TFileIdentity::Of(location);
    if (now != noted.File || now.State == TFileIdentity::TState::Gone)
        return;
    if (noted.Server.Attachment.empty())
        noted.Server.SeenAt = std::chrono::steady_clock::now(); // connected in this request
    FKept[location] = {std::move(Session), noted};
}

// Done before the request's work, so that no look of the keeper's is under
// way once the answer has gone.
bool TSessionKeeper::ServerShowsSameFile(TChild_DataModule& Session, TServerView& View)
{
    const auto now = std::chrono::steady_clock::now();
    try {
        if (View.Attachment.empty())
            View.Attachment = FirstCell(Session, kAttachmentSql);
        if (View.Attachment.empty())
            return false;
        if (now - View.SeenAt < kServerCheckEvery)
            return true;
        TChild_DataModule look(TSessionProgram::Webscope);
        look.SetDatabase(Session.GetDatabase());
        if (!look.IBDatabase_Basic->Connected() ||
            FirstCell(look, kListsAttachmentSql, {TFbParam{TFieldValue{false, View.Attachment}}}) != "1")
            return false;
        View.SeenAt = now;
        return true;
    } catch (const std::exception&) {
        return false;
    }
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
