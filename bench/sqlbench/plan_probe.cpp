// Drives Sqlbench's real window for the plan benchmark: the time from a click
// on Plan until the Plan view shows the statement's plan, against the time of
// preparing the same statement alone on the same connection, and the time of
// an empty job of the window's background job, the floor of any work done off
// the window's thread (each the median of REPEATS, after one of each to warm
// the engine's caches).
//
//   plan_probe ALIASFILE ALIAS SQL REPEATS
//
// Output, one "name=value" per line: prepare_us, planner_us (the planner's
// prepare and plan request alone), plan_shown_us, empty_job_us, plan.
#include "IBQuery.h"
#include "IBTransaction.h"
#include "StatementPlan.h"
#include "Sqlbench_frm.h"
#include "window_driver.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

qint64 Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 PrepareAloneUs(TChild_DataModule& session, const std::string& sql)
{
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(session.IBDatabase_Basic.get());
    transaction.StartTransaction();
    TIBQuery query;
    query.SetDatabase(session.IBDatabase_Basic.get());
    query.SetTransaction(&transaction);
    QElapsedTimer clock;
    clock.start();
    query.StatementType(sql);
    const qint64 us = clock.nsecsElapsed() / 1000;
    transaction.Rollback();
    return us;
}

// The engine's part of a plan: prepare and the plan request, on this thread.
qint64 PlannerAloneUs(TStatementPlanner& planner, const std::string& sql)
{
    QElapsedTimer clock;
    clock.start();
    planner.Plan(sql);
    return clock.nsecsElapsed() / 1000;
}

qint64 PlanShownUs(TForm1& form)
{
    form.PlanView->Plan_UIMemo->clear();
    QElapsedTimer clock;
    clock.start();
    form.PlanView->Plan_UIButton->click();
    while (form.PlanView->Plan_UIMemo->document()->isEmpty() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return clock.nsecsElapsed() / 1000;
}

qint64 EmptyJobUs(TForm1& form, TChild_DataModule& session)
{
    bool finished = false;
    QElapsedTimer clock;
    clock.start();
    form.Job->Start(*session.IBDatabase_Basic, [] {}, [&](const gui::TJobOutcome&) { finished = true; });
    while (!finished && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return clock.nsecsElapsed() / 1000;
}

int Probe(const std::string& alias, const std::string& sql, int repeats)
{
    TChild_DataModule session(TSessionProgram::Sqlbench);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.Database_ComboBox->setEditText(QString::fromStdString(alias));
    form.Input_Query_UIMemo->setPlainText(QString::fromStdString(sql));
    PlanShownUs(form); // connects, and warms the caches as the prepare below does
    PrepareAloneUs(session, sql);
    std::vector<qint64> prepare;
    std::vector<qint64> shown;
    std::vector<qint64> emptyJob;
    std::vector<qint64> planner;
    TStatementPlanner alone(*session.IBDatabase_Basic);
    for (int i = 0; i < repeats; ++i) {
        prepare.push_back(PrepareAloneUs(session, sql));
        planner.push_back(PlannerAloneUs(alone, sql));
        shown.push_back(PlanShownUs(form));
        emptyJob.push_back(EmptyJobUs(form, session));
    }
    const std::string plan = form.PlanView->Plan_UIMemo->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString();
    std::printf("prepare_us=%lld\nplanner_us=%lld\nplan_shown_us=%lld\nempty_job_us=%lld\nplan=%s\n",
                static_cast<long long>(Median(prepare)), static_cast<long long>(Median(planner)),
                static_cast<long long>(Median(shown)),
                static_cast<long long>(Median(emptyJob)), plan.c_str());
    return plan.starts_with("PLAN") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fit = argc == 5;
    return RunWindowDriver(argc, argv,
                           {"plan_probe", "ALIASFILE ALIAS SQL REPEATS", fit, "sqlbench", fit ? argv[1] : "", "Sqlbench"},
                           [&] { return Probe(argv[2], argv[3], std::stoi(argv[4])); });
}
