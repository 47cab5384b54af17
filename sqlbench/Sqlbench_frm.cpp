/*
 * The main window: takes SQL text from the editor, runs it on a background job and shows results,
 * plans, errors and timings. Queries, scripts, exports and read-alls go through StartJob, which
 * marks the window busy, starts the worker and calls the matching Finish method when it ends.
 * While a worker uses a data set, its data source is detached from it, and the Finish method
 * attaches it again. textPosition_ and runText_ remember what was run, so that errors can be
 * placed in the editor and the history filled in afterwards.
 */
#include "Sqlbench_frm.h"

#include "AddDatabaseDialog.h"
#include "AliasFile.h"
#include "AliasNames.h"
#include "CellsCopy.h"
#include "CountText.h"
#include "ErrorBox.h"
#include "ErrorPosition.h"
#include "ExportFileName.h"
#include "RunStatus.h"
#include "SqlHighlighter.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* SampleQuery = "select current_timestamp, current_user from rdb$database";
// A read of all rows stopped between chunks keeps its cursor; only one stuck
// inside a chunk is stopped on the server.
constexpr int ReadAllCancelGraceMs = 300;

} // namespace

TForm1::TForm1(TChild_DataModule& session, QWidget* parent) : QMainWindow(parent), Child_DataModule(session)
{
    // Builds the widgets, History and Job first: the steps below connect to them, and FormCreate
    // fills them from Settings, so this order has to stay.
    CreateComponents();
    Settings = std::make_unique<TSqlbenchSettings>();
    Transaction = std::make_unique<TSqlbenchTransaction>(*session.IBDatabase_Basic);
    TransactionBar = new TTransactionBar(*Transaction, *Settings, *this);
    connect(TransactionBar->Commit_UIButton, &QPushButton::clicked, this, [this] { Commit_UIButtonClick(); });
    connect(TransactionBar->Rollback_UIButton, &QPushButton::clicked, this, [this] { Rollback_UIButtonClick(); });
    connect(TransactionBar->ReleaseResults_UIButton, &QPushButton::clicked, this, [this] { ReleaseResults(); });
    Owner = std::make_unique<gui::TSessionOwner>(session, this);
    // The job is looked up when the lambda runs, so the owner stops whatever Job then points to.
    Owner->AddJob([this] { Job->Stop(); });
    Owner->ConfirmLeave = [this](const QString& leaving) { return TransactionBar->ConfirmEnd(leaving); };
    // The activated signal comes from the user's choice alone, so FormCreate's setCurrentIndex
    // raises no question about changing the alias.
    connect(Database_ComboBox, &QComboBox::activated, this, [this] { AliasChangeConfirmed(Database_ComboBox->currentText()); });
    FormCreate();
    CreateScriptFile();
    CreateMenus();
}

TForm1::~TForm1()
{
    // The worker uses this window's members through its lambdas, so it has to stop before any of
    // them goes.
    Job->Stop();
    Unsaved->Keep(); // while the editor is still there
}

void TForm1::CreateComponents()
{
    setWindowTitle(QStringLiteral("Sqlbench"));
    // Taller than 505: the transaction bar and the plan view share the height.
    resize(870, 640);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    Panel3 = new QWidget(Splitter1);
    auto* top = new QHBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 16, 0);
    top->setSpacing(8);

    Panel2 = new QWidget(Panel3);
    auto* memoLayout = new QVBoxLayout(Panel2);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    Input_Query_UIMemo = new gui::TMemo(Panel2);
    QFont courier(QStringLiteral("Courier New"), 9);
    courier.setStyleHint(QFont::TypeWriter);
    Input_Query_UIMemo->setFont(courier);
    Input_Query_UIMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Input_Query_UIMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Input_Query_UIMemo->SetText(SampleQuery);
    new TSqlHighlighter(Input_Query_UIMemo->document());
    Completion = new TNameCompletion(*Input_Query_UIMemo, this);
    connect(Input_Query_UIMemo, &QPlainTextEdit::cursorPositionChanged, this, &TForm1::MarkCurrentLine);
    // The signal fires when the cursor moves, so the first line has to be marked by hand.
    MarkCurrentLine();
    memoLayout->addWidget(Input_Query_UIMemo);
    top->addWidget(Panel2, 1);

    top->addLayout(CreateControls());
    // Never lower than the controls beside the editor.
    Panel3->setMinimumHeight(std::max(90, top->minimumSize().height()));

    Panel1 = new QWidget(Splitter1);
    Panel1->setMinimumHeight(90);
    auto* gridLayout = new QVBoxLayout(Panel1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    Results = new TResultTabs(Child_DataModule.Query_DataSource.get(), Panel1);
    // Follows the tab in front: the CurrentGridChanged handler updates it, and the key handling
    // and read-all rely on it.
    DBGrid1 = Results->CurrentGrid();
    gridLayout->addWidget(Results);

    Splitter1->addWidget(Panel3);
    Splitter1->addWidget(Panel1);
    // Extra height goes to the results pane; the editor pane keeps its size when the window grows.
    Splitter1->setStretchFactor(1, 1);
    // Starting heights: 111 for the editor pane, or more if its controls need it, as with a
    // minimum of 260, which gives 260 against 362.
    Splitter1->setSizes({std::max(111, Panel3->minimumHeight()), 362});

    ConnectControls();
}

QVBoxLayout* TForm1::CreateControls()
{
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(0, 6, 0, 6);
    controls->setSpacing(6);
    Database_ComboBox = new QComboBox(Panel3);
    Database_ComboBox->setEditable(true);
    Database_ComboBox->setFixedWidth(166);
    // A typed alias can be used without joining the list; items are added by FormCreate and by Add
    // Database.
    Database_ComboBox->setInsertPolicy(QComboBox::NoInsert);
    controls->addWidget(Database_ComboBox);
    controls->addSpacing(3);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    Run_Query_UIButton = new QPushButton(QStringLiteral("Run Query"), Panel3);
    Run_Query_UIButton->setFixedSize(75, 25);
    Run_Query_UIButton->setToolTip(QStringLiteral("Run the text, or the selection, as one statement (Ctrl+Return)"));
    buttons->addWidget(Run_Query_UIButton);
    Cancel_UIButton = new QPushButton(QStringLiteral("Cancel"), Panel3);
    Cancel_UIButton->setFixedSize(75, 25);
    Cancel_UIButton->setToolTip(QStringLiteral("Stop the statement running on the server (Escape)"));
    Cancel_UIButton->setEnabled(false);
    buttons->addWidget(Cancel_UIButton);
    buttons->addStretch();
    controls->addLayout(buttons);
    Run_Script_UIButton = new QPushButton(QStringLiteral("Run Script"), Panel3);
    Run_Script_UIButton->setFixedSize(75, 25);
    Run_Script_UIButton->setToolTip(QStringLiteral("Run the text, or the selection, as a script of statements (F9)"));
    Export_UIButton = new QPushButton(QStringLiteral("Export…"), Panel3);
    Export_UIButton->setFixedSize(75, 25);
    Export_UIButton->setToolTip(QStringLiteral("Write the whole result to a CSV or tab-separated file"));
    auto* moreButtons = new QHBoxLayout;
    moreButtons->setSpacing(4);
    moreButtons->addWidget(Run_Script_UIButton);
    moreButtons->addWidget(Export_UIButton);
    moreButtons->addStretch();
    controls->addLayout(moreButtons);
    History_ComboBox = new QComboBox(Panel3);
    History_ComboBox->setFixedWidth(166);
    History_ComboBox->setPlaceholderText(QStringLiteral("History"));
    History_ComboBox->setToolTip(QStringLiteral("The last texts that ran (Ctrl+Up and Ctrl+Down in the editor)"));
    controls->addWidget(History_ComboBox);
    AddDatabase_UIButton = new QPushButton(QStringLiteral("Add Database…"), Panel3);
    AddDatabase_UIButton->setFixedWidth(166);
    AddDatabase_UIButton->setToolTip(QStringLiteral("Choose a database file or type host:path, and give it an alias"));
    controls->addWidget(AddDatabase_UIButton);
    // The name is read when a command asks for it, so it is the alias shown then, without
    // surrounding blanks.
    AliasCommands = new gui::TAliasCommands(this, [this] { return Database_ComboBox->currentText().trimmed().toStdString(); });
    controls->addLayout(AliasCommands->Buttons(Panel3, AddDatabase_UIButton->minimumWidth()));
    controls->addStretch();
    return controls;
}

void TForm1::ConnectControls()
{
    connect(Run_Query_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Run_Query_UIButtonClick(); }));
    connect(Run_Script_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Run_Script_UIButtonClick(); }));
    connect(Cancel_UIButton, &QPushButton::clicked, this, [this] { Cancel_UIButtonClick(); });
    connect(Export_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Export_UIButtonClick(); }));
    connect(AddDatabase_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { AddDatabase_UIButtonClick(); }));
    connect(AliasCommands, &gui::TAliasCommands::AliasChanged, this,
            [this](const QString& oldName, const QString& newName) { gui::ReplaceAliasItem(*Database_ComboBox, oldName, newName); });
    // Held in a function member, so the way a file name is asked for can be replaced without
    // touching the export itself.
    ChooseExportFile = [this] {
        QString chosenFilter;
        const QString name = QFileDialog::getSaveFileName(
            this, QStringLiteral("Export the result"), ProposedExportName(runText_),
            QStringLiteral("CSV (*.csv);;Tab-separated (*.tsv *.txt)"), &chosenFilter);
        return WithFormatExtension(name, chosenFilter);
    };
    // Sends the grids' key presses to eventFilter, which handles copying and the jump to the last
    // row.
    Results->SetGridEventFilter(this);
    connect(Results, &TResultTabs::RowsRead, this, &TForm1::ShowQueryStatus);
    connect(Results, &TResultTabs::CurrentGridChanged, this, [this](gui::TDBGrid* grid) {
        DBGrid1 = grid;
        ShowQueryStatus();
    });
    CreatePlanView();
    History_Problem_UILabel = new QLabel(this);
    History_Problem_UILabel->hide();
    statusBar()->addPermanentWidget(History_Problem_UILabel);
    History = new THistoryBrowser(*Input_Query_UIMemo, *History_ComboBox, *History_Problem_UILabel, this);
    Job = new gui::TBackgroundJob(this);
    // Follows typing as well as choosing, so completion is told of every change to the alias text.
    connect(Database_ComboBox, &QComboBox::currentTextChanged, this, [this](const QString& alias) { Completion->SetAlias(alias); });
    // Ten ticks a second match the single decimal that ShowRunning prints.
    runTimer_.setInterval(100);
    connect(&runTimer_, &QTimer::timeout, this, &TForm1::ShowRunning);
    busyDelay_.setSingleShot(true);
    // Started for plans: one that ends within 250 ms never disables the buttons, which would
    // otherwise flicker.
    busyDelay_.setInterval(250);
    connect(&busyDelay_, &QTimer::timeout, this, [this] { ShowBusy(Running()); });
}

void TForm1::FormCreate()
{
    for (const std::string& alias : gui::ReadAliasNames())
        Database_ComboBox->addItem(QString::fromStdString(alias));
    // Matches without regard to case. An alias that is gone or was never saved gives -1, which
    // becomes the first item; on an empty list index 0 selects nothing.
    const int last = Database_ComboBox->findText(QString::fromStdString(Settings->LastAlias()), Qt::MatchFixedString);
    Database_ComboBox->setCurrentIndex(std::max(last, 0));
    ShowAliasFile();
    if (Database_ComboBox->count() == 0)
        statusBar()->showMessage(QStringLiteral("No databases yet: click \"Add Database…\" to add one"));
    History->Load(TQueryHistory::DefaultFile());
}

// --- running

QString TForm1::TextToRun(int& position) const
{
    const QTextCursor cursor = Input_Query_UIMemo->textCursor();
    if (!cursor.hasSelection()) {
        // Without a selection the whole text runs, and positions in it are already the editor's.
        position = 0;
        return Input_Query_UIMemo->toPlainText();
    }
    position = cursor.selectionStart();
    // A selection separates its lines with U+2029. Each is replaced by exactly one newline, so
    // offsets into the text still fit the editor and the scanner sees line ends.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void TForm1::ShowAliasFile()
{
    Database_ComboBox->setToolTip(gui::AliasFileTip(gui::AliasFileForWriting()));
}

void TForm1::AddDatabase_UIButtonClick()
{
    const QString alias = QString::fromStdString(gui::ExecAddDatabaseDialog(this));
    if (alias.isEmpty())
        return;
    // The comparison ignores case: if "Sales" is listed, "SALES" selects that item instead of
    // adding a second.
    if (Database_ComboBox->findText(alias, Qt::MatchFixedString) < 0)
        Database_ComboBox->addItem(alias);
    Database_ComboBox->setCurrentIndex(Database_ComboBox->findText(alias, Qt::MatchFixedString));
    ShowAliasFile();
    statusBar()->clearMessage();
}

void TForm1::Run_Query_UIButtonClick()
{
    TScriptStatement statement;
    statement.Text = TextToRun(textPosition_);
    // Split just to look for SET TERM, which is a command of isql and not SQL the server knows.
    // The text itself still runs whole, as one statement at Position 0.
    const std::vector<TScriptStatement> parts = SplitScript(statement.Text);
    if (std::any_of(parts.begin(), parts.end(), [](const TScriptStatement& part) {
            return part.Kind == TScriptStatement::TKind::SetTerm;
        })) {
        statusBar()->showMessage(QStringLiteral("The text holds SET TERM: run it as a script with Run Script (F9)"));
        return;
    }
    runText_ = statement.Text;
    StartRun({statement}, false);
}

void TForm1::Run_Script_UIButtonClick()
{
    runText_ = TextToRun(textPosition_);
    StartRun(SplitScript(runText_), true);
}

void TForm1::StartRun(std::vector<TScriptStatement> statements, bool script)
{
    // The buttons stay enabled during a plan's first 250 ms, so a click can arrive while a job is
    // running.
    if (Running())
        return;
    statusBar()->clearMessage();
    const QString alias = Database_ComboBox->currentText();
    // An attempt that leaves a problem text puts the query in the history as failed; one that ends
    // without a problem leaves no trace there.
    if (!ConnectTo(alias)) {
        if (!Owner->Problem().isEmpty())
            History->Remember(runText_, alias, true);
        return; // nothing runs
    }
    Results->DropUnpinned();
    Settings->SetLastAlias(runAlias_.toStdString());
    run_ = std::make_unique<TStatementRun>(Child_DataModule, *Transaction, std::move(statements), script);
    // Called before statements run, on the worker. It holds a plain pointer, so recorder_ must not
    // be replaced while the run lasts.
    run_->BeforeStatement = [recorder = recorder_.get()](const std::string& sql) { recorder->RecordPlan(sql); };
    // The worker owns the data set until it hands it back.
    Child_DataModule.Query_DataSource->SetDataSet(nullptr);
    StartJob(script ? TRunKind::Script : TRunKind::Query,
             [this] {
                 recorder_->Begin();
                 // The run asks this between its steps, so a cancel takes effect without the
                 // window touching run_ while the worker uses it.
                 run_->Run([this] { return Job->CancelRequested(); });
                 recorder_->Update();
             },
             [this](const gui::TJobOutcome& outcome) { FinishRun(outcome); });
}

void TForm1::StartJob(TRunKind kind, gui::TBackgroundJob::TWork work,
                      std::function<void(const gui::TJobOutcome&)> finished, int cancelGraceMs)
{
    kind_ = kind;
    // Restarted for each job, plans included; both the running display and the final time are read
    // from it.
    runClock_.start();
    Results->SetRunning(true);
    // A plan mostly takes a moment: the window looks busy only when it does not.
    if (kind == TRunKind::Plan)
        busyDelay_.start();
    else
        ShowBusy(true);
    Job->Start(*Child_DataModule.IBDatabase_Basic, std::move(work),
               [this, finished = std::move(finished)](const gui::TJobOutcome& outcome) {
                   // Read first, so that the time covers the job and not the work of showing its
                   // result.
                   statementMilliseconds_ = runClock_.elapsed();
                   // A plan that ended early must not turn the window busy later.
                   busyDelay_.stop();
                   Results->SetRunning(false);
                   ShowBusy(false);
                   // Comes last: the running display has stopped by now and cannot overwrite the
                   // message this call puts in the status line.
                   finished(outcome);
               },
               cancelGraceMs);
}

void TForm1::FinishRun(const gui::TJobOutcome& outcome)
{
    // Done before anything is shown, so that the result tabs and the transaction bar reflect the
    // connection as it is left.
    run_->DropConnectionIfNeeded();
    // Gives back the data set StartRun detached, before the result tabs use its source.
    Child_DataModule.Query_DataSource->SetDataSet(Child_DataModule.IBQuery_Basic.get());
    Results->Show(run_->TakeResults());
    TransactionBar->ShowState();
    ShowRunPlans();
    Completion->RunEnded(runAlias_, run_->Statements());
    const TRunOutcome& result = run_->Outcome();
    // Remembered before the returns below, so cancelled and failed texts reach the history too.
    History->Remember(runText_, runAlias_, result.Error != nullptr);
    if (outcome.Cancelled) {
        // An empty text means the cancel has nothing to tell, and the run's error or result is
        // reported as usual.
        if (const QString cancelled = run_->CancelledText(); !cancelled.isEmpty()) {
            statusBar()->showMessage(cancelled);
            return;
        }
    }
    if (result.Error) {
        ReportError(result.Error);
        return;
    }
    if (run_->Script())
        ShowScriptStatus();
    else if (result.LastReturnedRows)
        ShowQueryStatus();
    else
        ShowStatementStatus();
}

void TForm1::Cancel_UIButtonClick()
{
    Job->Cancel();
    // Shows "Cancelling…" at once instead of at the next tick; the job itself ends later, through
    // its finish callback.
    ShowRunning();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool discarded = false;
    // Both questions come before anything is finished: refusing either the unsaved text or the end
    // of the session leaves the window open and the text as it was.
    if (!AskAboutUnsavedText(discarded)) {
        event->ignore();
        return;
    }
    if (!Owner->Change(QStringLiteral("closing the window"), {})) {
        event->ignore();
        return;
    }
    // Waits for the second answer, since the user may choose to discard the text and then still
    // decide to stay.
    Unsaved->Finish(discarded);
    QMainWindow::closeEvent(event);
}

// --- export and read-all

void TForm1::Export_UIButtonClick()
{
    const TRunResult* result = Results->CurrentResult();
    // The result is dereferenced below without a further check, so ExportProblem has to answer
    // with a text when there is no result or it has no query.
    const QString problem =
        Running() ? QStringLiteral("No result to export") : ExportProblem(result, Child_DataModule.GetDatabase());
    if (!problem.isEmpty()) {
        statusBar()->showMessage(problem);
        return;
    }
    const TIBQuery& query = *result->Query();
    const QString fileName = ChooseExportFile ? ChooseExportFile() : QString();
    if (fileName.isEmpty())
        return;
    // A range of 0 to 0 shows a moving bar without a percentage, as the number of rows is not
    // known beforehand.
    exportProgress_ = new QProgressDialog(QStringLiteral("Exporting…"), QStringLiteral("Cancel"), 0, 0, this);
    exportProgress_->setWindowModality(Qt::WindowModal);
    exportProgress_->setMinimumDuration(0);
    // The dialog's button takes the same path as the window's Cancel button.
    connect(exportProgress_, &QProgressDialog::canceled, this, &TForm1::Cancel_UIButtonClick);
    exportProgress_->show();
    progressRows_ = 0;
    StartJob(
        TRunKind::Export,
        // Read in the result's own transaction: the rows the grid shows, also work not committed yet.
        [this, sql = query.SQL(), transaction = query.Transaction(), fileName] {
            exported_ = gui::ExportSelect(*Child_DataModule.IBDatabase_Basic, *transaction, sql, {}, fileName,
                                          [this](std::uint64_t rows) {
                                              progressRows_ = rows;
                                              // Each progress call also answers whether to go on:
                                              // false once a cancel was asked for.
                                              return !Job->CancelRequested();
                                          });
        },
        [this, fileName](const gui::TJobOutcome& outcome) { FinishExport(outcome, fileName); });
}

void TForm1::FinishExport(const gui::TJobOutcome& outcome, const QString& fileName)
{
    // Removed before any message box, which the modal dialog would otherwise cover; the null tells
    // ShowRunning that there is no dialog to update.
    delete exportProgress_;
    exportProgress_ = nullptr;
    if (outcome.Cancelled) {
        statusBar()->showMessage(QStringLiteral("Cancelled"));
        return;
    }
    if (outcome.Error) {
        const QString message = MessageOf(outcome.Error);
        statusBar()->showMessage(QStringLiteral("Export failed: ") + message);
        gui::ShowErrorBox(message);
        return;
    }
    statusBar()->showMessage(gui::Plural(exported_.Rows, "row", "rows") + QStringLiteral(" exported to ") + fileName +
                             QStringLiteral("  ·  took ") + Seconds(statementMilliseconds_));
}

void TForm1::StartReadAll()
{
    // Needs a current result with an open query and no job running, which eventFilter checks.
    // Worker and finish callback keep references to it, so the result must outlive the job.
    TRunResult& result = *Results->CurrentResult();
    TIBQuery& query = *result.Query();
    progressRows_ = static_cast<std::uint64_t>(query.RecordCount());
    result.DataSource().SetDataSet(nullptr); // the worker reads it meanwhile
    StartJob(
        TRunKind::ReadAll,
        [this, &query] {
            // Stops on a cancel, when the query was closed or when the last row is in. The cancel
            // is looked at between fetches, so the rows read so far stay usable.
            while (!Job->CancelRequested() && query.Active() && !query.AllFetched()) {
                // The count is also the zero-based index of the next row: with 200 rows read, 200
                // asks for the first one not read yet.
                query.FetchTo(query.RecordCount());
                progressRows_ = static_cast<std::uint64_t>(query.RecordCount());
            }
        },
        [this, &result](const gui::TJobOutcome& outcome) { FinishReadAll(outcome, result); }, ReadAllCancelGraceMs);
}

void TForm1::FinishReadAll(const gui::TJobOutcome& outcome, TRunResult& result)
{
    // Attached first, as the model's row count and the move to the last row below depend on it.
    result.DataSource().SetDataSet(&result.DataSet());
    ShowRunStatistics();
    if (outcome.Error)
        DBGrid1->GridModel().StopFetching(); // a read stopped on the server leaves a cursor that reads no more
    // An empty result gives -1, and the current cell is then left alone.
    const int last = DBGrid1->model()->rowCount() - 1;
    if (last >= 0)
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(last, 0));
    const QString cancelled = outcome.Cancelled ? QStringLiteral("Cancelled, ") : QString();
    if (!outcome.Error) {
        ShowQueryStatus();
        // ShowQueryStatus has just written the usual line; it is read back to put "Cancelled, " in
        // front when the read was stopped between fetches.
        statusBar()->showMessage(cancelled + statusBar()->currentMessage());
        return;
    }
    // After a cancel an error is the expected effect of stopping the statement on the server, so
    // it gets no box.
    if (!outcome.Cancelled)
        gui::ShowErrorBox(MessageOf(outcome.Error));
    // last is an index: 499 stands for 500 rows read.
    statusBar()->showMessage(cancelled + gui::Plural(static_cast<std::uint64_t>(last + 1), "row read", "rows read") +
                             QStringLiteral(", no more can be read"));
}

void TForm1::ShowBusy(bool busy)
{
    // The casts give the list one common pointer type. The editor is not in it, so the text can be
    // changed while a job runs.
    for (QWidget* widget : {static_cast<QWidget*>(Run_Query_UIButton), static_cast<QWidget*>(Run_Script_UIButton),
                            static_cast<QWidget*>(Export_UIButton), static_cast<QWidget*>(Database_ComboBox)})
        widget->setEnabled(!busy);
    Cancel_UIButton->setEnabled(busy);
    TransactionBar->SetBusy(busy);
    if (busy) {
        Results->setCursor(Qt::BusyCursor);
        runTimer_.start();
        // Fills the status line right away instead of 100 ms later.
        ShowRunning();
    } else {
        Results->unsetCursor();
        runTimer_.stop();
    }
}

void TForm1::ShowRunning()
{
    // The job may have ended by the time a tick or a cancel gets here, and its final message must
    // stay.
    if (!Running())
        return;
    // The worker writes this counter while the window reads it, hence the atomic load.
    const QString rows = gui::Plural(progressRows_.load(), "row", "rows");
    if (exportProgress_)
        exportProgress_->setLabelText(rows + QStringLiteral(" exported"));
    QString what = Job->CancelRequested() ? QStringLiteral("Cancelling… ") : QStringLiteral("Running… ");
    if (kind_ == TRunKind::ReadAll)
        what = gui::Plural(progressRows_.load(), "row read", "rows read") + QStringLiteral(", reading… ");
    // Milliseconds become seconds with one decimal: 3400 shows as 3.4 s.
    statusBar()->showMessage(what + QString::number(runClock_.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s"));
}

// --- errors

void TForm1::ReportError(const std::exception_ptr& error)
{
    QString message = MessageOf(error);
    const TRunOutcome& result = run_->Outcome();
    // The index counts all parts of the script, also SET TERM and isql commands; the number shown
    // to the user below is taken from SqlStatements instead.
    const TScriptStatement& statement = run_->Statements()[static_cast<std::size_t>(result.FailedStatement)];
    // Gets the server's message as it came: the "line" in the heading added below could be
    // mistaken for the error's own position.
    ShowErrorPosition(statement, message);
    if (const QString stopped = StoppedText(*run_, Transaction->HoldsWork()); !stopped.isEmpty())
        statusBar()->showMessage(stopped);
    if (run_->Script()) {
        const int number = run_->SqlStatements(static_cast<std::size_t>(result.FailedStatement)) + 1;
        message = QStringLiteral("Statement %1 (line %2):\r\n").arg(number).arg(statement.Line) + message;
    }
    // Shown last, so that the cursor and the status line already point at the failure when the box
    // appears.
    gui::ShowErrorBox(message);
}

void TForm1::ShowErrorPosition(const TScriptStatement& statement, const QString& message)
{
    QTextDocument* document = Input_Query_UIMemo->document();
    // Adds up two offsets: a selection starting at 120 and a statement 30 characters into it give
    // 150. An error 7 characters into that statement is then at 157.
    const int start = textPosition_ + statement.Position;
    QTextCursor cursor(document);
    // The text may have become shorter during the run. characterCount includes the final paragraph
    // mark, so one less is the last valid position.
    cursor.setPosition(std::min(start, document->characterCount() - 1));
    if (const std::optional<int> offset = ErrorOffset(statement.Text, message)) {
        cursor.setPosition(start + *offset);
        // Selects from the error's position to the end of the word there, so that the name at
        // fault stands out.
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    }
    Input_Query_UIMemo->setTextCursor(cursor);
    Input_Query_UIMemo->setFocus();
}

void TForm1::MarkCurrentLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0xff, 0xf8, 0xd8));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = Input_Query_UIMemo->textCursor();
    // Without this, selecting several lines would mark them all instead of the cursor's own line.
    line.cursor.clearSelection();
    // Replaces the whole list, which also removes the mark from the line the cursor left.
    Input_Query_UIMemo->setExtraSelections({line});
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(gui::SelectedCellsText(*DBGrid1));
            // Taken as handled, since the grid's own copy would put just the current cell on the
            // clipboard.
            return true;
        }
        const TRunResult* result = Results->CurrentResult();
        const TIBQuery* query = result ? result->Query() : nullptr;
        // Ctrl+End normally jumps to the last row the grid has. While rows are still unread they
        // are fetched first and FinishReadAll makes the jump; once all are in, the key goes on to
        // the grid.
        if (key->matches(QKeySequence::MoveToEndOfDocument) && !Running() && query && query->Active() &&
            !query->AllFetched()) {
            StartReadAll();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- the status line

void TForm1::ShowQueryStatus()
{
    const TRunResult* result = Results->CurrentResult();
    // RowsRead and a change of tab can call this at any time: during a job the line belongs to
    // ShowRunning, and without a result there is nothing to tell.
    if (Running() || !result)
        return;
    // The time is stored with the result, so going back to an older tab shows that statement's
    // time and not the latest one's.
    statusBar()->showMessage(result->RowsText() + QStringLiteral("  ·  statement took ") + Seconds(result->Milliseconds()));
}

void TForm1::ShowStatementStatus()
{
    // HoldsWork is asked now, after the run has ended its transaction or left it open, so the text
    // can tell whether changes still wait for a commit.
    statusBar()->showMessage(StatementDoneText(*run_, Transaction->HoldsWork()) + QStringLiteral("  ·  took ") +
                             Seconds(runMilliseconds_));
}

void TForm1::ShowScriptStatus()
{
    // Asked after the whole script, so a COMMIT as its last statement counts as no work held.
    statusBar()->showMessage(ScriptDoneText(*run_, Transaction->HoldsWork()) + QStringLiteral("  ·  took ") +
                             Seconds(runMilliseconds_));
}
