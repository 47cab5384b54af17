#pragma once
// The plan the engine makes for a statement, without running it.

#include "IBTransaction.h"

#include <string>

class TIBDatabase;

// Prepares statements for their plans in a read-only, read-committed
// transaction of its own, started at the first plan and kept open (the
// server lets such a transaction stay open without cost), so that a plan
// costs about what preparing costs. Closing the connection ends it.
class TStatementPlanner {
public:
    explicit TStatementPlanner(TIBDatabase& database);

    // The plan of `sql` on the connected database, one PLAN a line; empty for
    // a statement that reads no table. EIBInterBaseError when the statement
    // does not prepare.
    std::string Plan(const std::string& sql);

private:
    TIBDatabase& FDatabase;
    TIBTransaction FTransaction;
};
