#pragma once
// Sqlbench's window: an SQL text, an alias to run it against, and the
// results of selects, each in a tab with its grid. Statements run in the background while the
// window stays responsive and offers Cancel.

#include "AliasCommands.h"
#include "BackgroundJob.h"
#include "DataExport.h"
#include "Child_Datamodule.h"
#include "DBGrid.h"
#include "HistoryBrowser.h"
#include "ResultTabs.h"
#include "Memo.h"
#include "PlanView.h"
#include "RunStatistics.h"
#include "SessionOwner.h"
#include "NameCompletion.h"
#include "SqlbenchSettings.h"
#include "StatementRun.h"
#include "TransactionBar.h"
#include "FindReplace.h"
#include "ScriptFile.h"
#include "UnsavedText.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The session must outlive the window.
    explicit TForm1(TChild_DataModule& session, QWidget* parent = nullptr);
    // A run still on is cancelled and waited for.
    ~TForm1() override;

    // Lists the aliases of the alias file, the first one selected.
    void FormCreate();
    // Connects to the chosen alias and runs the text (or the selection) as
    // one statement: a select fills the grid, anything else is executed and
    // committed.
    void Run_Query_UIButtonClick();
    // Runs the text (or the selection) as an isql script, statement by statement.
    void Run_Script_UIButtonClick();
    // Stops the statement running on the server.
    void Cancel_UIButtonClick();
    // Shows the plan of the text (or the selection) without running it.
    void Plan_UIButtonClick();
    // The Add Database dialog; the alias added is chosen.
    void AddDatabase_UIButtonClick();
    // Writes the whole result again, read forward only, to a file chosen by
    // ChooseExportFile: CSV, or tab-separated for a name ending in .tsv or .txt.
    void Export_UIButtonClick();
    // Commit and Rollback: end the open transaction in the background.
    void Commit_UIButtonClick() { EndTransaction(true); }
    void Rollback_UIButtonClick() { EndTransaction(false); }
    // The transactions that results keep open end; the rows read so far stay.
    void ReleaseResults();
    // The export's file chooser (a save dialog); an empty name exports nothing.
    std::function<QString()> ChooseExportFile;
    bool Running() const { return Job->Running(); }

    QWidget* Panel3;
    QWidget* Panel2;
    gui::TMemo* Input_Query_UIMemo;
    QComboBox* Database_ComboBox;
    QPushButton* Run_Query_UIButton;
    QPushButton* Run_Script_UIButton;
    QPushButton* Cancel_UIButton;
    QPushButton* Export_UIButton;
    QComboBox* History_ComboBox;
    QPushButton* AddDatabase_UIButton;
    // "Edit Database…" and "Remove Database" under it.
    gui::TAliasCommands* AliasCommands;
    QLabel* History_Problem_UILabel;  // on the status line's right: why the history file failed
    QSplitter* Splitter1;
    QWidget* Panel1;
    TResultTabs* Results;
    gui::TDBGrid* DBGrid1;          // the grid of the current result tab
    gui::TBackgroundJob* Job;       // the runs, the read-all and the export
    THistoryBrowser* History;
    TNameCompletion* Completion;    // names and keywords offered while typing
    std::unique_ptr<TSqlbenchSettings> Settings;   // the last alias used, the transaction mode
    std::unique_ptr<TSqlbenchTransaction> Transaction; // the transactions the runs work in
    TTransactionBar* TransactionBar;
    TPlanView* PlanView;            // the plans and statistics of the last run
    TScriptFile* Script;            // the file the editor's text belongs to
    TUnsavedText* Unsaved;          // the editor's text kept on disk as it is typed
    gui::TFindReplace* FindReplace;
    QMenu* File_Menu;
    QMenu* Recent_Menu;
    QMenu* Edit_Menu;
    QMenu* Query_Menu;
    QMenu* Help_Menu;
    // Every close, commit, rollback and alias change goes through it.
    std::unique_ptr<gui::TSessionOwner> Owner;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TRunKind { Query, Script, Export, ReadAll, EndTransaction, Plan };

    void CreateComponents();
    // The alias box's tooltip: the alias file read, or the one Add Database… writes.
    void ShowAliasFile();
    class QVBoxLayout* CreateControls();  // the alias, the buttons and the history beside the editor
    void ConnectControls();
    void StartRun(std::vector<TScriptStatement> statements, bool script);
    // Before a run on `alias`: held work of another database is ended as the user says.
    bool AliasChangeConfirmed(const QString& alias);
    // Connects to `alias` for a run or a plan; when it cannot, the status line says why.
    bool ConnectTo(const QString& alias);
    // The alias box shows the alias of the open connection again.
    void ShowRunAlias();
    void EndTransaction(bool commit);
    void FinishEndTransaction(const gui::TJobOutcome& outcome, bool commit, const TTransactionTally& ended);
    // The window's side of every background run: busy state, clock, outcome.
    void StartJob(TRunKind kind, gui::TBackgroundJob::TWork work, std::function<void(const gui::TJobOutcome&)> finished,
                  int cancelGraceMs = 0);
    void FinishRun(const gui::TJobOutcome& outcome);
    // Ctrl+End in the grid: the rest of the rows are read in the background.
    void StartReadAll();
    void FinishReadAll(const gui::TJobOutcome& outcome, TRunResult& result);
    void FinishExport(const gui::TJobOutcome& outcome, const QString& fileName);
    // The controls a job leaves off, the busy cursor and the status line's clock.
    void ShowBusy(bool busy);
    void ShowRunning();
    void ReportError(const std::exception_ptr& error);
    // Puts the editor's cursor on a statement of the run, or on the line and
    // column an error names inside it.
    void ShowErrorPosition(const TScriptStatement& statement, const QString& message);
    // The text to run (the selection, else everything) and where it starts.
    QString TextToRun(int& position) const;
    void MarkCurrentLine();

    void ShowQueryStatus();
    void ShowStatementStatus();
    void ShowScriptStatus();
    // The plan view (Sqlbench_plan.cpp): its plans and statistics of each run.
    void CreatePlanView();
    // The script file, the kept text and the menus (Sqlbench_menus.cpp).
    void CreateScriptFile();
    void CreateMenus();
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateQueryMenu();
    void ShowRecentFiles();
    // Asks about unsaved text before the window closes; false when the user cancels.
    bool AskAboutUnsavedText(bool& discarded);
    void ShowRunPlans();
    void ShowRunStatistics();

    TChild_DataModule& Child_DataModule;
    qint64 statementMilliseconds_ = 0;

    std::unique_ptr<TStatementRun> run_;
    std::unique_ptr<TRunRecorder> recorder_; // the plans and counters of run_, and plans on request
    qint64 runMilliseconds_ = 0; // the last run's time, one figure for the status line and the plan view
    QString runText_;   // for the history
    QString runAlias_;
    int textPosition_ = 0;
    TRunKind kind_ = TRunKind::Query;
    std::atomic<std::uint64_t> progressRows_{0}; // exported, or read by ReadAll
    gui::TExportResult exported_;
    QProgressDialog* exportProgress_ = nullptr;
    QElapsedTimer runClock_;
    QTimer runTimer_; // the status line's clock while a run is on
    QTimer busyDelay_; // shows a plan job busy once it takes longer than a moment
};
