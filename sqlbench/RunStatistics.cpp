/*
 * Measures a run's page work as the difference between two readings of the connection's counters,
 * and collects the plans of its statements. Begin takes the first reading, RecordPlan sets aside
 * what planning itself cost, Update takes the latest reading, and Counters does the subtraction.
 */
#include "RunStatistics.h"

#include <exception>

TStatementPlan TRunRecorder::PlanOf(int number, const std::string& sql)
{
    TStatementPlan result;
    result.Number = number;
    result.Sql = sql;
    // The error becomes part of the result, so one bad statement does not keep the others from
    // being planned.
    try {
        result.Plan = FPlanner.Plan(sql);
    } catch (const std::exception& e) {
        result.Problem = e.what();
    }
    return result;
}

std::vector<TStatementPlan> TRunRecorder::PlanStatements(const std::vector<TScriptStatement>& statements)
{
    std::vector<TStatementPlan> plans;
    for (const TScriptStatement& statement : statements)
        if (statement.Kind == TScriptStatement::TKind::Sql)
            plans.push_back(PlanOf(static_cast<int>(plans.size()) + 1, statement.Text.toStdString()));
    return plans;
}

void TRunRecorder::Begin()
{
    FPlans.clear();
    FLeftOut = {};
    // Cleared before Read, which may set it again; once set, it stops further readings until the
    // next Begin.
    FReadFailed = false;
    FStart = Read();
    FLatest = FStart;
}

void TRunRecorder::RecordPlan(const std::string& sql)
{
    if (FReadFailed)
        return;
    const std::optional<TDatabaseCounters> before = Read();
    FPlans.push_back(PlanOf(static_cast<int>(FPlans.size()) + 1, sql));
    const std::optional<TDatabaseCounters> after = Read();
    // If fetches go from 100 to 130 while planning, 30 are left out.
    if (before && after)
        FLeftOut += *after - *before;
}

void TRunRecorder::Update()
{
    if (!FReadFailed)
        FLatest = Read();
}

std::optional<TDatabaseCounters> TRunRecorder::Counters() const
{
    if (FReadFailed || !FStart || !FLatest)
        return std::nullopt;
    // From 100 at the start to 250 now, with 30 left out, the run did 120.
    TDatabaseCounters work = *FLatest - *FStart;
    work -= FLeftOut;
    if (work.Reads < 0 || work.Writes < 0 || work.Fetches < 0 || work.Marks < 0)
        return std::nullopt; // counted on a connection opened again since
    return work;
}

std::optional<TDatabaseCounters> TRunRecorder::Read()
{
    try {
        return ReadDatabaseCounters(FDatabase);
    } catch (const std::exception&) {
        FReadFailed = true;
        return std::nullopt;
    }
}
