#pragma once
// The database session: one connection, two transactions and one query,
// through which a program connects by alias, runs SQL and commits at fixed
// points. Each program uses its own variant of it.

#include "IBDatabase.h"
#include "LoginFile.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "TStringList.h"

#include <cstdint>

#include <memory>
#include <optional>
#include <string>

class TDataSet;

enum class TSessionProgram { Dbscope, Sqlbench, Datloader, Webscope };

// How a program's session differs from the others'.
struct TSessionVariant {
    bool ForcedCloseOnNewLocation;  // else an ordinary close
    bool AliasCheck;                // "Unknown Database Alias" when the location is not the alias's
    bool GuardAllConnectErrors;     // every error to HandleDatabaseError; else only server errors dropped
    bool RoundTripLiveness;         // ask the server; else trust the connected flag
    bool GuardedOpenQuery;          // four guarded steps with recovery; else plain
    bool ExecuteRoundTrip;          // ExecuteSQL tests the connection first

    static TSessionVariant For(TSessionProgram program);
};

// A message after which the session closes the connection and attaches again:
// the connection is gone.
bool IsReconnectMessage(const std::string& message);

class TBasic_DataModule {
public:
    explicit TBasic_DataModule(TSessionProgram program);
    // Closes the connection; active transactions end by their default action, commit.
    virtual ~TBasic_DataModule();
    TBasic_DataModule(const TBasic_DataModule&) = delete;
    TBasic_DataModule& operator=(const TBasic_DataModule&) = delete;

    // The alias in use; writing it looks the alias up and connects, with the
    // alias's login when it has one (AliasLogin.h). Reports nothing: callers
    // test IBDatabase_Basic->Connected().
    const std::string& DatabaseAlias() const { return FDatabaseAlias; }
    void SetDatabaseAlias(const std::string& Alias);

    // A login for every connection (a login file's): the aliases' own give way to it.
    void SetLogin(const TLogin& Login);

    // The database's message when the last connection attempt failed; empty when it succeeded.
    const std::string& ConnectError() const { return FConnectError; }

    // The location of the connection; writing it connects.
    std::string GetDatabase() const;
    void SetDatabase(const std::string& Location);

    // Commits IBTransaction_Basic when Name is "Basic" and the connection is alive.
    virtual void CommitTransaction(const std::string& Name);
    virtual void CommitDefaultTransaction();

    // Closes IBQuery_Basic, gives it SQL and opens it as a result set.
    void OpenQuery(const std::string& SQL);
    // Runs a statement that returns no rows through IBQuery_Basic, then commits.
    void ExecuteSQL(const std::string& SQL);
    // The rows the last ExecuteSQL changed (0 when it ran nothing).
    std::uint64_t RowsAffected() const { return FRowsAffected; }
    // The row of values the last ExecuteSQL's statement returned, handed over once.
    std::unique_ptr<TDataSet> TakeReturned() { return std::move(FReturned); }
    // The database's user tables.
    std::unique_ptr<TStringList> ListTables();
    // The columns of a table, in their order; none for an unknown table.
    std::unique_ptr<TStringList> ListFields(const std::string& Table);
    // Recovery by the exact message text; never raises.
    void HandleDatabaseError(const std::string& Message, TDataSet* DataSet);
    // The registry's location of Alias.
    std::string GetDatabasePath(const std::string& Alias);

    TSessionProgram Program() const { return FProgram; }

    // Declared so that the connection outlives the transactions and the query.
    std::unique_ptr<TIBDatabase> IBDatabase_Basic;
    std::unique_ptr<TIBTransaction> IBTransaction_Basic;
    std::unique_ptr<TIBTransaction> IBTransaction_Query_Basic;
    std::unique_ptr<TIBQuery> IBQuery_Basic;

protected:
    const TSessionVariant& Variant() const { return FVariant; }

private:
    void ChangeLocation(const std::string& Location);
    void UseLogin(const TLogin& Login);
    void ConnectAndCommit();
    // The liveness test of CommitTransaction: a dead connection is force-closed.
    bool ConnectionAlive();
    void OpenQueryGuarded(const std::string& SQL);
    // Runs step; an error goes to HandleDatabaseError with IBQuery_Basic. True when it ran.
    template <typename Step> bool GuardedStep(Step step);

    TSessionProgram FProgram;
    TSessionVariant FVariant;
    std::string FDatabaseAlias = "*dummy*";
    std::uint64_t FRowsAffected = 0;
    std::unique_ptr<TDataSet> FReturned;
    std::string FConnectError;
    bool FAliasLoginInUse = false; // an alias's own login is in place
    bool FLoginGiven = false;      // SetLogin's login is in place for good
};
