#pragma once
// A connection to one Firebird database.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
}
class TIBTransaction;
class TIBCustomDataSet;
class TParameterBlock;
class TFbStatement;
struct TFbParam;

class TIBDatabase {
public:
    TIBDatabase();
    // Closes like ForceClose: open data sets close, active transactions end
    // by their default action, errors are ignored.
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    // The location: a file path or alias (embedded engine) or "host:path"
    // (through a server). Changing it while connected raises EDatabaseError.
    const std::string& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& location);

    // Login settings. The user name starts as ISC_USER, else "sysdba"; the
    // password as ISC_PASSWORD, else none. The password is never shown.
    const std::string& UserName() const { return FUserName; }
    void SetUserName(const std::string& name) { FUserName = name; }
    void SetPassword(const std::string& password) { FPassword = password; }
    bool HasPassword() const { return !FPassword.empty(); }
    // The SQL role the connection takes; none when empty.
    const std::string& RoleName() const { return FRoleName; }
    void SetRoleName(const std::string& role) { FRoleName = role; }

    bool Connected() const { return FAttachment != nullptr; }
    void SetConnected(bool connected);
    // Attaches; does nothing when connected. EDatabaseError without a
    // location, EIBInterBaseError when the server refuses.
    void Open();
    // Creates a new database at the location, UTF8 as its default character
    // set, and stays attached to it. EIBInterBaseError when that fails.
    void CreateDatabase(bool forcedWrites = true);
    // Closes every data set, ends every active transaction by its default
    // action (a failed commit becomes a rollback), then detaches. Errors of
    // closing a data set or of detaching propagate.
    void Close();
    // The same steps, every error ignored and every handle dropped: after it
    // the connection is closed and can be opened again.
    void ForceClose();

    TIBTransaction* DefaultTransaction() const { return FDefaultTransaction; }
    void SetDefaultTransaction(TIBTransaction* transaction);

    // Asks the server for the database's base level (information item 13).
    // A round trip: raises EIBInterBaseError on a lost connection.
    int BaseLevel();

    // The user tables (no views, no system tables), in the server's order,
    // trailing blanks removed; read in the connection's own transaction.
    // Connects first if needed.
    std::vector<std::string> GetTableNames();
    // The columns of a table or view, in their order, trailing blanks removed;
    // none for an unknown name. Read the same way.
    std::vector<std::string> GetFieldNames(const std::string& relation);
    // The same, read in Transaction (started when it is not active), which
    // then sees them in the same view of the database as its later reads.
    // Their statements stay prepared while connected, for the next read.
    std::vector<std::string> GetTableNames(TIBTransaction& Transaction);
    std::vector<std::string> GetFieldNames(const std::string& relation, TIBTransaction& Transaction);

    // The client library's handle, null when not connected.
    Firebird::IAttachment* Handle() const { return FAttachment; }
    // Raises EDatabaseError when not connected.
    Firebird::IAttachment* CheckedHandle() const;
    // Asks the server to stop the request running on this connection, which
    // then fails with "operation was cancelled". Callable from another thread
    // than the one running the request; false when nothing was stopped.
    bool CancelOperation();

    // The transactions and data sets that work on this connection.
    const std::vector<TIBTransaction*>& Transactions() const { return FTransactions; }
    const std::vector<TIBCustomDataSet*>& DataSets() const { return FDataSets; }

private:
    friend class TIBTransaction;
    friend class TIBCustomDataSet;
    void AddTransaction(TIBTransaction* t);
    void RemoveTransaction(TIBTransaction* t);
    void AddDataSet(TIBCustomDataSet* d);
    void RemoveDataSet(TIBCustomDataSet* d);
    void CloseConnection(bool force);
    void FillAttachParameters(TParameterBlock& dpb) const;
    // The first column of a catalogue query, read in a transaction of its own.
    std::vector<std::string> CatalogueNames(const char* sql, const std::vector<TFbParam>& params);
    std::vector<std::string> CatalogueNames(const char* sql, const std::vector<TFbParam>& params,
                                            TIBTransaction& transaction);

    std::string FDatabaseName;
    std::string FUserName;
    std::string FPassword;
    std::string FRoleName;
    Firebird::IAttachment* FAttachment = nullptr;
    // Held while the handle is let go: a cancel from another thread waits
    // rather than reach a freed handle.
    std::mutex FDetaching;
    TIBTransaction* FDefaultTransaction = nullptr;
    std::vector<TIBTransaction*> FTransactions;
    std::vector<TIBCustomDataSet*> FDataSets;
    std::map<std::string, std::unique_ptr<TFbStatement>> FCatalogueStatements; // by their text
};
