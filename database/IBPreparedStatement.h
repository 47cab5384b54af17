#pragma once
// A statement prepared once and run many times with new parameter values,
// each run in the transaction's current handle (for loading rows).

#include "DBFields.h"

#include <memory>
#include <string>
#include <vector>

class TFbStatement;
class TIBDatabase;
class TIBTransaction;

class TIBPreparedStatement {
public:
    // Prepares `sql` (starting the transaction when needed); both must
    // outlive the statement. EIBInterBaseError when the server rejects it.
    TIBPreparedStatement(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql);
    ~TIBPreparedStatement();
    TIBPreparedStatement(const TIBPreparedStatement&) = delete;
    TIBPreparedStatement& operator=(const TIBPreparedStatement&) = delete;

    // Runs it once with these values for its "?" markers (NULL where a value
    // is null; text the server converts to each parameter's type), starting
    // the transaction when it is not active.
    void Execute(const TRow& values);
    // Runs a select of one row with these values and returns that row.
    TRow SelectOne(const TRow& values);

private:
    void StartIfNeeded();
    void SetValues(const TRow& values);

    TIBTransaction& FTransaction;
    std::unique_ptr<TFbStatement> FStatement;
    std::vector<struct TFbParam> FParams;
};
