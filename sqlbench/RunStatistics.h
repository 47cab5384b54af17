#pragma once
// What a run of Sqlbench did on its connection: the plan of each statement
// as the engine prepares it, and the connection's page counters (reads,
// writes, fetches, marks) from the run's start to its end, or to the last
// rows read from its result.

#include "DatabaseCounters.h"
#include "SqlScript.h"
#include "StatementPlan.h"

#include <optional>
#include <string>
#include <vector>

class TIBDatabase;

struct TStatementPlan {
    int Number = 1;       // among the SQL statements of the text
    std::string Sql;
    std::string Plan;     // empty when the engine made none
    std::string Problem;  // why the statement did not prepare
};

// Records the runs of one connection, and plans texts without running them.
// Used on the background job's worker, one job at a time.
class TRunRecorder {
public:
    explicit TRunRecorder(TIBDatabase& database) : FDatabase(database), FPlanner(database) {}

    // The plans of a script's SQL statements, none of them run; a statement
    // that does not prepare gives its error as the Problem.
    std::vector<TStatementPlan> PlanStatements(const std::vector<TScriptStatement>& statements);

    // On the worker, before the run's first statement.
    void Begin();
    // On the worker, before each statement runs: its plan. The page work of
    // preparing it for the plan is left out of the run's counters. Nothing
    // once the counters could not be read.
    void RecordPlan(const std::string& sql);
    // Reads the counters again: after the run, and after more rows of its
    // result were read.
    void Update();

    const std::vector<TStatementPlan>& Plans() const { return FPlans; }
    // The run's page work; none when the counters could not be read.
    std::optional<TDatabaseCounters> Counters() const;

private:
    TStatementPlan PlanOf(int number, const std::string& sql);
    std::optional<TDatabaseCounters> Read();

    TIBDatabase& FDatabase;
    TStatementPlanner FPlanner;
    std::vector<TStatementPlan> FPlans;
    std::optional<TDatabaseCounters> FStart;
    std::optional<TDatabaseCounters> FLatest;
    TDatabaseCounters FLeftOut;
    bool FReadFailed = false; // the connection is left to the run, which reports why
};
