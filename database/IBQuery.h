#pragma once
// A data set over an SQL text.

#include "IBCustomDataSet.h"

class TIBQuery : public TIBCustomDataSet {
public:
    TIBQuery() = default;
    ~TIBQuery() override;

    const std::string& SQL() const { return FSQL; }
    // Setting another text closes the query.
    void SetSQL(const std::string& sql);

    // Runs a statement that returns no rows. Raises EDatabaseError for an
    // empty text or a statement that returns rows (open those instead).
    // "commit" and "rollback" end the transaction in the server: its other
    // data sets are closed first, and the transaction object becomes inactive.
    void ExecSQL();

protected:
    std::string SelectSQL() override;

private:
    std::string FSQL;
};
