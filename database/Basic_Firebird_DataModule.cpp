/*
 * Runs a program's SQL over one connection, with the differences between programs held as flags
 * that the methods consult. Choosing an alias finds its location and login, closes the old
 * attachment if the location changed, opens the connection and commits the basic transaction.
 * Result sets and statements share one query object, so each new one replaces the last. Recovery
 * is driven by the text of the error message: some texts lead to a new attachment, some to
 * reopening the data set.
 */
#include "Basic_Firebird_DataModule.h"

#include "AliasLogin.h"
#include "DBErrors.h"
#include "Firebird_Location_DM.h"
#include "ktCommon.h"

#include <array>
#include <algorithm>

namespace {

// Messages after which the connection is closed and attached once more. The
// first three are the classic texts; the others are how this server reports
// a connection that is gone.
constexpr std::array kReconnectMessages{
    "connection lost to database",
    "unavailable database",
    "unassigned code",
    "Error reading data from the connection",
    "Error writing data to the connection",
    "connection shutdown",
    "invalid database handle (no active connection)",
};

} // namespace

// Compares whole strings, so a listed phrase with anything before or after it does not match.
bool IsReconnectMessage(const std::string& message)
{
    return std::find(kReconnectMessages.begin(), kReconnectMessages.end(), message) != kReconnectMessages.end();
}

TSessionVariant TSessionVariant::For(TSessionProgram program)
{
    // The values are positional, in the order TSessionVariant declares its fields: Sqlbench
    // differs from Dbscope only in the last, ExecuteRoundTrip, and Webscope sets only the second,
    // AliasCheck. A field inserted in the middle would shift the meaning of those after it.
    switch (program) {
    case TSessionProgram::Dbscope:
        return {true, true, true, true, true, false};
    case TSessionProgram::Sqlbench:
        return {true, true, true, true, true, true};
    case TSessionProgram::Datloader:
        return {false, false, false, false, false, false};
    case TSessionProgram::Webscope:
        return {false, true, false, false, false, false};
    }
    return {};
}

TBasic_DataModule::TBasic_DataModule(TSessionProgram program)
    : IBDatabase_Basic(std::make_unique<TIBDatabase>()),
      IBTransaction_Basic(std::make_unique<TIBTransaction>()),
      IBTransaction_Query_Basic(std::make_unique<TIBTransaction>()),
      IBQuery_Basic(std::make_unique<TIBQuery>()),
      FProgram(program),
      FVariant(TSessionVariant::For(program))
{
    IBTransaction_Basic->SetDefaultDatabase(IBDatabase_Basic.get());
    IBDatabase_Basic->SetDefaultTransaction(IBTransaction_Basic.get());
    IBTransaction_Query_Basic->SetDefaultDatabase(IBDatabase_Basic.get());
    // The query works in the second transaction, so committing IBTransaction_Basic does not commit
    // what the query did; ExecuteSQL needs a commit of its own.
    IBQuery_Basic->SetDatabase(IBDatabase_Basic.get());
    IBQuery_Basic->SetTransaction(IBTransaction_Query_Basic.get());
}

TBasic_DataModule::~TBasic_DataModule()
{
    // A destructor is noexcept by default, so an error escaping from Close would end the program.
    try {
        IBDatabase_Basic->Close();
    } catch (const std::exception&) {
        IBDatabase_Basic->ForceClose();
    }
}

void TBasic_DataModule::SetDatabaseAlias(const std::string& Alias)
{
    // Stored before connecting, because ChangeLocation compares this alias's registered path with
    // the new location. With the previous alias still here, that check would overwrite it with the
    // unknown marker.
    FDatabaseAlias = Alias;
    const std::string location = Firebird_Location().ktINI_File1->ReadString("Databases", Alias);
    if (!location.empty() && !FLoginGiven) {
        // Without a login of the alias's own, the environment's follows one that was.
        const std::optional<TLogin> login = AliasLogin(Alias, location);
        // Say alias A has a login and B and C have none. Going from A to B, login is empty but
        // FAliasLoginInUse is still true, so the environment's login replaces A's; going on to C,
        // nothing is touched. The flag must therefore change only after this test.
        if (login || FAliasLoginInUse)
            UseLogin(login.value_or(EnvironmentLogin()));
        FAliasLoginInUse = login.has_value();
    }
    SetDatabase(location);
}

void TBasic_DataModule::SetLogin(const TLogin& Login)
{
    UseLogin(Login);
    FLoginGiven = true;
}

void TBasic_DataModule::UseLogin(const TLogin& Login)
{
    IBDatabase_Basic->SetUserName(Login.User);
    IBDatabase_Basic->SetPassword(Login.Password);
    IBDatabase_Basic->SetRoleName(Login.Role);
}

std::string TBasic_DataModule::GetDatabase() const
{
    return IBDatabase_Basic->DatabaseName();
}

void TBasic_DataModule::SetDatabase(const std::string& Location)
{
    // An alias without a location ends here, and the connection and FConnectError stay as they
    // were.
    if (Location.empty())
        return;
    FConnectError.clear();
    // With this flag, errors from closing the old location are caught too. Without it,
    // ChangeLocation stands outside the try, so its errors reach the caller, and so does anything
    // but EIBInterBaseError from connecting.
    if (FVariant.GuardAllConnectErrors) {
        try {
            ChangeLocation(Location);
            ConnectAndCommit();
        } catch (const std::exception& e) {
            FConnectError = e.what();
            HandleDatabaseError(e.what(), nullptr);
        }
        return;
    }
    ChangeLocation(Location);
    try {
        ConnectAndCommit();
    } catch (const EIBInterBaseError& e) {
        // The server refused: callers see the connected flag clear.
        FConnectError = e.what();
    }
}

void TBasic_DataModule::ChangeLocation(const std::string& Location)
{
    // The same location keeps the current attachment and skips the alias check.
    if (SameText_kt(Location, IBDatabase_Basic->DatabaseName()))
        return;
    if (FVariant.ForcedCloseOnNewLocation)
        IBDatabase_Basic->ForceClose();
    else
        IBDatabase_Basic->Close();
    IBDatabase_Basic->SetDatabaseName(Location);
    // SetDatabase can be called directly with a location while FDatabaseAlias still names another
    // database; the marker then replaces that name.
    if (FVariant.AliasCheck && !SameText_kt(GetDatabasePath(FDatabaseAlias), Location))
        FDatabaseAlias = "Unknown Database Alias";
}

void TBasic_DataModule::ConnectAndCommit()
{
    IBDatabase_Basic->Open();
    // CommitTransaction is virtual, so an override in a derived class also runs on connecting.
    CommitTransaction("Basic");
}

bool TBasic_DataModule::ConnectionAlive()
{
    if (!IBDatabase_Basic->Connected())
        return false;
    if (!FVariant.RoundTripLiveness)
        return true;
    try {
        // Called only to see whether the server answers; the value is dropped.
        IBDatabase_Basic->BaseLevel();
        return true;
    } catch (const std::exception&) {
        IBDatabase_Basic->ForceClose();
        return false;
    }
}

void TBasic_DataModule::CommitTransaction(const std::string& Name)
{
    // ConnectionAlive comes first whatever Name is, so with RoundTripLiveness even a call with
    // another name can force-close a dead connection.
    if (ConnectionAlive() && SameText_kt(Name, "Basic") && IBTransaction_Basic->InTransaction())
        IBTransaction_Basic->Commit();
}

void TBasic_DataModule::CommitDefaultTransaction()
{
    if (IBTransaction_Basic->InTransaction())
        IBTransaction_Basic->Commit();
}

void TBasic_DataModule::HandleDatabaseError(const std::string& Message, TDataSet* DataSet)
{
    // The two tests are independent and their order matters: "unassigned code" passes both, so the
    // connection is renewed before the data set is opened on it, while "Dataset open" passes only
    // the second.
    if (IsReconnectMessage(Message)) {
        IBDatabase_Basic->ForceClose();
        try {
            IBDatabase_Basic->Open();
        } catch (const std::exception&) {
            // Stays closed; the next request tries again.
        }
    }
    if ((Message == "Dataset open" || Message == "unassigned code") && DataSet) {
        try {
            if (!DataSet->Active()) {
                DataSet->ClearFields();
                DataSet->Open();
            }
        } catch (const std::exception&) {
            // The data set stays as it is.
        }
    }
}

// False means the step failed, even if the recovery worked; repeating the step is left to the
// caller.
template <typename Step>
bool TBasic_DataModule::GuardedStep(Step step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        HandleDatabaseError(e.what(), IBQuery_Basic.get());
        return false;
    }
}

void TBasic_DataModule::OpenQuery(const std::string& SQL)
{
    if (FVariant.GuardedOpenQuery) {
        OpenQueryGuarded(SQL);
        return;
    }
    IBQuery_Basic->Close();
    IBQuery_Basic->SetSQL(SQL);
    IBQuery_Basic->Open();
}

void TBasic_DataModule::OpenQueryGuarded(const std::string& SQL)
{
    TIBQuery& query = *IBQuery_Basic;
    // Failures in closing and rolling back are dropped after recovery, as these steps only clear
    // the way. Setting the SQL and opening are each repeated once outside the guard, so a second
    // failure reaches the caller.
    GuardedStep([&] { query.Close(); });
    GuardedStep([&] {
        if (IBTransaction_Query_Basic->InTransaction())
            IBTransaction_Query_Basic->Rollback();
    });
    if (!GuardedStep([&] { query.SetSQL(SQL); }))
        query.SetSQL(SQL);
    // A recovery above may have left the connection closed; the method then returns with no result
    // set and no exception.
    if (!IBDatabase_Basic->Connected())
        return;
    if (!GuardedStep([&] { query.Open(); }))
        query.Open();
}

void TBasic_DataModule::ExecuteSQL(const std::string& SQL)
{
    TIBQuery& query = *IBQuery_Basic;
    // Cleared first, so that an early return or an exception cannot leave the previous statement's
    // results to be read as this one's.
    FRowsAffected = 0;
    FReturned.reset();
    query.Close();
    query.SetSQL(SQL);
    if (FVariant.ExecuteRoundTrip && !ConnectionAlive())
        return;
    query.ExecSQL();
    // Both results are taken before the same query object runs the commit statement.
    FRowsAffected = query.RowsAffected();
    FReturned = query.TakeReturned();
    query.SetSQL("commit");
    query.ExecSQL();
}

std::unique_ptr<TStringList> TBasic_DataModule::ListTables()
{
    return std::make_unique<TStringList>(IBDatabase_Basic->GetTableNames());
}

std::unique_ptr<TStringList> TBasic_DataModule::ListFields(const std::string& Table)
{
    return std::make_unique<TStringList>(IBDatabase_Basic->GetFieldNames(Table));
}

std::string TBasic_DataModule::GetDatabasePath(const std::string& Alias)
{
    return Firebird_Location().GetDatabasePath(Alias);
}
