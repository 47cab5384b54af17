/*
 * Holds the server's transaction handle and ties it to the data sets that work in it. A start
 * stores the handle only after the status is checked; Commit and Rollback clear it only after the
 * server succeeds, so a failure there leaves the transaction active. Both close the data sets
 * first, while the handle still exists. The database and the data sets keep plain pointers to this
 * object, so its destructor detaches it from them.
 */
#include "IBTransaction.h"

#include "DBErrors.h"
#include "FaultInjection.h"
#include "FbClient.h"
#include "IBCustomDataSet.h"
#include "IBDatabase.h"

#include <algorithm>

using fbclient::TStatus;

TIBTransaction::TIBTransaction() = default;

TIBTransaction::~TIBTransaction()
{
    // Runs while FDatabase is still set, because CloseDataSets also searches the database's data
    // sets.
    EndForced();
    for (TIBCustomDataSet* d : FDataSets)
        d->FTransaction = nullptr;
    if (FDatabase)
        FDatabase->RemoveTransaction(this);
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* database)
{
    if (database == FDatabase)
        return;
    // A handle belongs to the attachment that started it, so the database can change only between
    // transactions.
    if (Active())
        throw EDatabaseError("Cannot change the database of an active transaction");
    if (FDatabase)
        FDatabase->RemoveTransaction(this);
    FDatabase = database;
    if (FDatabase)
        FDatabase->AddTransaction(this);
}

Firebird::ITransaction* TIBTransaction::CheckedHandle() const
{
    if (!FHandle)
        throw EDatabaseError("Transaction is not active");
    return FHandle;
}

void TIBTransaction::StartTransaction()
{
    if (Active())
        throw EDatabaseError("Transaction is already active");
    if (!FDatabase)
        throw EDatabaseError("Transaction has no database");
    fbfault::Check("start", fbfault::TWhen::Before);
    // Snapshot, wait, and read-only or read-write: the server's defaults but for the access mode.
    const unsigned char readOnlyParameters[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_wait, isc_tpb_read};
    const unsigned char readCommittedParameters[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                                     isc_tpb_wait, isc_tpb_read};
    // The timeout travels as a single byte: 300 is sent as 255.
    const unsigned char timeout = static_cast<unsigned char>(std::clamp(FLockTimeout, 0, 255));
    // The 1 is the length in bytes of the timeout value after it.
    const unsigned char lockTimeoutParameters[] = {isc_tpb_version3,      isc_tpb_write, isc_tpb_read_committed,
                                                   isc_tpb_rec_version,   isc_tpb_wait,  isc_tpb_lock_timeout,
                                                   1,                     timeout};
    TStatus s;
    Firebird::IAttachment* attachment = FDatabase->CheckedHandle();
    // Read-only takes precedence over the lock timeout, and FReadCommitted counts only together
    // with FReadOnly. With neither read-only nor a timeout, the empty block leaves the choice to
    // the server.
    Firebird::ITransaction* handle =
        FReadOnly && FReadCommitted
            ? attachment->startTransaction(s.get(), sizeof readCommittedParameters, readCommittedParameters)
        : FReadOnly        ? attachment->startTransaction(s.get(), sizeof readOnlyParameters, readOnlyParameters)
        : FLockTimeout > 0 ? attachment->startTransaction(s.get(), sizeof lockTimeoutParameters, lockTimeoutParameters)
                           : attachment->startTransaction(s.get(), 0, nullptr);
    s.Check();
    FHandle = handle;
}

void TIBTransaction::StartTransaction(const std::string& setTransaction)
{
    if (Active())
        throw EDatabaseError("Transaction is already active");
    if (!FDatabase)
        throw EDatabaseError("Transaction has no database");
    TStatus s;
    // No transaction is passed in: the statement itself starts one, and its handle is the result.
    Firebird::ITransaction* handle = FDatabase->CheckedHandle()->execute(
        s.get(), nullptr, static_cast<unsigned>(setTransaction.size()), setTransaction.c_str(), 3, nullptr, nullptr,
        nullptr, nullptr);
    s.Check();
    FHandle = handle;
}

void TIBTransaction::CommitRetaining()
{
    CheckedHandle();
    TStatus s;
    // The handle stays valid, so data sets are neither closed nor posted here.
    FHandle->commitRetaining(s.get());
    s.Check();
}

void TIBTransaction::Commit()
{
    CheckedHandle();
    // Pending edits are posted while the transaction can still take them; an error here skips the
    // commit.
    CloseDataSets(true);
    fbfault::Check("commit", fbfault::TWhen::Before);
    TStatus s;
    FHandle->commit(s.get());
    s.Check();
    FHandle = nullptr;
    // Comes after the handle is cleared, so an error raised here leaves the object inactive, in
    // line with the finished commit.
    fbfault::Check("commit", fbfault::TWhen::After);
}

void TIBTransaction::Rollback()
{
    CheckedHandle();
    // Pending edits are not posted, as the rollback would undo them.
    CloseDataSets(false);
    TStatus s;
    FHandle->rollback(s.get());
    s.Check();
    FHandle = nullptr;
}

void TIBTransaction::EndForced()
{
    if (!FHandle)
        return;
    // Pending edits are not posted even when the default action is to commit.
    CloseDataSets(false, nullptr, true);
    if (FDefaultAction == TTransactionAction::taCommit)
        fbclient::CommitForced(FHandle);
    else
        fbclient::RollbackForced(FHandle);
}

void TIBTransaction::CloseDataSets(bool postPending, TIBCustomDataSet* keep, bool force)
{
    // A copy, so a data set that leaves the list while closing does not disturb the loop. Those
    // registered only with the database but using this transaction are added once.
    std::vector<TIBCustomDataSet*> working = FDataSets;
    if (FDatabase)
        for (TIBCustomDataSet* d : FDatabase->DataSets())
            if (d->Transaction() == this && std::find(working.begin(), working.end(), d) == working.end())
                working.push_back(d);
    for (TIBCustomDataSet* d : working) {
        // Tested at each data set's own turn, so one that has closed by then is skipped.
        if (d != keep && d->Active() && d->Transaction() == this)
            d->Ended(postPending, force);
    }
}

void TIBTransaction::AddDataSet(TIBCustomDataSet* d) { FDataSets.push_back(d); }

void TIBTransaction::RemoveDataSet(TIBCustomDataSet* d) { std::erase(FDataSets, d); }
