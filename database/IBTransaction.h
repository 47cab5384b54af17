#pragma once
// A transaction on one connection, started and ended explicitly.

#include <string>
#include <vector>

namespace Firebird {
class ITransaction;
}
class TIBDatabase;
class TIBCustomDataSet;

enum class TTransactionAction { taCommit, taRollback };

class TIBTransaction {
public:
    TIBTransaction();
    // An active transaction ends by its default action; errors are ignored.
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    TIBDatabase* DefaultDatabase() const { return FDatabase; }
    // EDatabaseError while active.
    void SetDefaultDatabase(TIBDatabase* database);

    // What closing the connection does with it while active. Commit unless set.
    TTransactionAction DefaultAction() const { return FDefaultAction; }
    void SetDefaultAction(TTransactionAction action) { FDefaultAction = action; }

    // A read-only transaction refuses every change to the database.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    // A read-write transaction that meets a row locked by another waits at
    // most this many seconds, then fails with the lock conflict; it reads
    // what others committed (read committed) so that a later statement sees
    // the rows they wrote meanwhile. 0 (the default): the server's defaults.
    int LockTimeout() const { return FLockTimeout; }
    void SetLockTimeout(int seconds) { FLockTimeout = seconds; }

    // Starts with the server's default parameters (read-only when asked for).
    // EDatabaseError when
    // already active or when the connection is not connected.
    void StartTransaction();
    // Starts by a SET TRANSACTION text, whose options the server applies.
    // EDatabaseError when already active.
    void StartTransaction(const std::string& setTransaction);
    // Both first close every data set working in this transaction (a pending
    // edit is posted before a commit, dropped before a rollback) and release
    // their statements. EDatabaseError "Transaction is not active" when not.
    void Commit();
    void Rollback();
    // Commits and goes on in the same transaction, keeping its data sets
    // open and its view of the database.
    void CommitRetaining();
    bool InTransaction() const { return FHandle != nullptr; }
    bool Active() const { return InTransaction(); }

    Firebird::ITransaction* Handle() const { return FHandle; }
    // Raises EDatabaseError "Transaction is not active" when not active.
    Firebird::ITransaction* CheckedHandle() const;

    const std::vector<TIBCustomDataSet*>& DataSets() const { return FDataSets; }

private:
    friend class TIBDatabase;
    friend class TIBCustomDataSet;
    void AddDataSet(TIBCustomDataSet* d);
    void RemoveDataSet(TIBCustomDataSet* d);
    // Closes the data sets of this transaction, except `keep`.
    void CloseDataSets(bool postPending, TIBCustomDataSet* keep = nullptr, bool force = false);
    // The statement "commit"/"rollback" or "set transaction" replaced the
    // handle inside the client library: take the new one (or none).
    void HandleReplaced(Firebird::ITransaction* handle) { FHandle = handle; }
    // Ends the transaction by the default action, ignoring every error.
    void EndForced();

    TIBDatabase* FDatabase = nullptr;
    TTransactionAction FDefaultAction = TTransactionAction::taCommit;
    bool FReadOnly = false;
    int FLockTimeout = 0;
    Firebird::ITransaction* FHandle = nullptr;
    std::vector<TIBCustomDataSet*> FDataSets;
};
