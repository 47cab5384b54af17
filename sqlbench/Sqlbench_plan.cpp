// Sqlbench's window: the Plan view, its plans on request and the plans and
// statistics of each run.
#include "Sqlbench_frm.h"


#include "ErrorBox.h"

#include <QStatusBar>

// The recorder is bound to the session's database, which must exist by now. CreateMenus needs this
// method to have run, as it takes the Plan button from PlanView.
void TForm1::CreatePlanView()
{
    recorder_ = std::make_unique<TRunRecorder>(*Child_DataModule.IBDatabase_Basic);
    PlanView = new TPlanView(this);
    addDockWidget(Qt::BottomDockWidgetArea, PlanView);
    resizeDocks({PlanView}, {130}, Qt::Vertical);
    connect(PlanView->Plan_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Plan_UIButtonClick(); }));
    // Rows read later, as the grid scrolls or by Ctrl+End, count with their run.
    connect(Results, &TResultTabs::RowsRead, this, &TForm1::ShowRunStatistics);
}

void TForm1::Plan_UIButtonClick()
{
    if (Running())
        return;
    int position = 0;
    // Shared pointers keep the statements and plans alive for the background job and its finishing
    // function, both of which outlast this method.
    auto statements = std::make_shared<std::vector<TScriptStatement>>(SplitScript(TextToRun(position)));
    statusBar()->clearMessage();
    if (!ConnectTo(Database_ComboBox->currentText()))
        return;
    PlanView->show();
    auto plans = std::make_shared<std::vector<TStatementPlan>>();
    StartJob(
        TRunKind::Plan, [this, statements, plans] { *plans = recorder_->PlanStatements(*statements); },
        [this, plans](const gui::TJobOutcome& outcome) {
            // The work assigns the plans in one go when PlanStatements returns, so a job that
            // ended by an exception shows an empty list here.
            PlanView->ShowPlans(*plans);
            statusBar()->showMessage(outcome.Cancelled ? QStringLiteral("Cancelled")
                                                       : QStringLiteral("Plan shown, nothing ran  ·  took ") +
                                                             SecondsText(statementMilliseconds_));
        });
}

// Needs a run in run_. The time is stored first because ShowRunStatistics reads it, then and again
// for rows fetched later.
void TForm1::ShowRunPlans()
{
    runMilliseconds_ = run_->Outcome().Milliseconds;
    PlanView->ShowPlans(recorder_->Plans());
    ShowRunStatistics();
}

void TForm1::ShowRunStatistics()
{
    // RowsRead can arrive while a job is on or before the first run; there are no settled figures
    // to show then.
    if (Running() || !run_)
        return;
    const TRunResult* result = Results->CurrentResult();
    const TIBQuery* query = result ? result->Query() : nullptr;
    // Rows count when the run's last statement returned some and the current tab's query is still
    // open. Otherwise zero is shown and the counters stay as last recorded.
    const bool rowsRead = run_->Outcome().LastReturnedRows && query && query->Active();
    if (rowsRead)
        recorder_->Update();
    PlanView->ShowStatistics(runMilliseconds_, rowsRead ? static_cast<std::uint64_t>(query->RecordCount()) : 0,
                             recorder_->Counters());
}
