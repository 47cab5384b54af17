#pragma once
// What TIBQuery and TIBTable share: a connection, a transaction and one
// statement whose result rows are read in chunks as readers ask.

#include "DataSet.h"

#include <memory>
#include <string>

class TIBDatabase;
class TIBTransaction;
class TFbStatement;

class TIBCustomDataSet : public TDataSet {
public:
    TIBCustomDataSet();
    ~TIBCustomDataSet() override;

    TIBDatabase* Database() const { return FDatabase; }
    // EDatabaseError while open.
    void SetDatabase(TIBDatabase* database);
    // The transaction it works in; when none is set, the connection's
    // default transaction. Setting one with no connection set takes the
    // transaction's connection. EDatabaseError while open.
    TIBTransaction* Transaction() const;
    void SetTransaction(TIBTransaction* transaction);

protected:
    // The select that Open runs.
    virtual std::string SelectSQL() = 0;

    // Connects the connection and starts the transaction if needed.
    void PrepareConnection();
    // Prepares and runs a statement that returns no rows, in this data set's
    // transaction, with text parameters (the server converts them).
    // `output`, when given, receives the first row of what the statement
    // returns (INSERT/UPDATE ... RETURNING).
    struct TParam {
        TFieldValue Value;
        bool Raw = false; // bytes passed as they are (a database key)
    };
    void ExecuteWithParams(const std::string& sql, const std::vector<TParam>& params,
                           TRow* output = nullptr);
    // Runs `sql` in this data set's transaction; rows returned raise
    // EDatabaseError. Handles the statements that end the transaction.
    void ExecuteStatement(const std::string& sql);

    std::vector<TFieldDef> InternalOpen() override;
    void InternalClose() override;
    bool InternalFetch(int count, std::vector<TRow>& rows) override;

private:
    friend class TIBTransaction;
    friend class TIBDatabase;
    // Closes after its transaction or connection went away: every handle
    // is freed or dropped, errors are ignored.
    void ForceClose();

    TIBDatabase* FDatabase = nullptr;
    TIBTransaction* FTransaction = nullptr;
    std::unique_ptr<TFbStatement> FStatement;
};
