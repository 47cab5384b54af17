#pragma once
// Sqlbench's window: an SQL text, an alias to run it against, and a grid
// for the rows of a select. Statements run on a worker thread while the
// window stays responsive and offers Cancel.

#include "Child_Datamodule.h"
#include "DBGrid.h"
#include "DelimitedText.h"
#include "Memo.h"
#include "QueryHistory.h"
#include "SqlScript.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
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
    // Writes the whole result again, read forward only, to a file chosen by
    // ChooseExportFile: CSV, or tab-separated for a name ending in .tsv or .txt.
    void Export_UIButtonClick();
    // The export's file chooser (a save dialog); an empty name exports nothing.
    std::function<QString()> ChooseExportFile;
    // Whether the text is opened as a result set rather than executed.
    bool OpensAsResult(const std::string& SQL);
    bool Running() const { return worker_.joinable(); }

    QWidget* Panel3;
    QWidget* Panel2;
    gui::TMemo* Input_Query_UIMemo;
    QComboBox* Database_ComboBox;
    QPushButton* Run_Query_UIButton;
    QPushButton* Run_Script_UIButton;
    QPushButton* Cancel_UIButton;
    QPushButton* Export_UIButton;
    QComboBox* History_ComboBox;
    QLabel* History_Problem_UILabel;  // on the status line's right: why the history file failed
    QSplitter* Splitter1;
    QWidget* Panel1;
    gui::TDBGrid* DBGrid1;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a run leaves for the window's thread.
    struct TRunOutcome {
        int StatementsRun = 0;
        std::uint64_t RowsChanged = 0;
        bool LastReturnedRows = false;
        int FailedStatement = -1;  // index into the run's statements
        std::exception_ptr Error;
    };

    void CreateComponents();
    enum class TRunKind { Query, Script, Export, ReadAll };
    void StartRun(std::vector<TScriptStatement> statements, bool script);
    void StartWorker(TRunKind kind, std::function<void()> job);
    void ExportRows(const std::string& sql, gui::TDelimitedFormat format);
    void FinishExport();
    // Ctrl+End in the grid: the rest of the rows are read on the worker.
    void StartReadAll();
    void FinishReadAll();
    // The worker's part: runs the statements in turn, stopping at the first error.
    void RunStatements();
    void RunOne(const TScriptStatement& statement);
    // Back on the window's thread: the grid gets the data set again.
    void FinishRun();
    void WaitForRun();
    int SqlStatements(std::size_t count) const;
    void SetBusy(bool busy);
    void ShowRunning();
    void ReportError(const std::exception_ptr& error);
    // Puts the editor's cursor on a statement of the run, or on the line and
    // column an error names inside it.
    void ShowErrorPosition(const TScriptStatement& statement, const QString& message);
    // The text to run (the selection, else everything) and where it starts.
    QString TextToRun(int& position) const;
    void Remember(const QString& text);
    void StepHistory(int step);
    void ShowHistory();
    void ShowHistoryProblem(const QString& problem);
    void MarkCurrentLine();

    void ShowQueryStatus();
    void ShowStatementStatus(std::uint64_t rows);
    void ShowScriptStatus();

    TChild_DataModule& Child_DataModule;
    qint64 statementMilliseconds_ = 0;

    std::thread worker_;
    std::atomic<bool> cancelRequested_{false};
    std::vector<TScriptStatement> statements_;
    int textPosition_ = 0;
    bool script_ = false;
    TRunKind kind_ = TRunKind::Query;
    std::unique_ptr<QFile> exportFile_;
    std::atomic<std::int64_t> progressRows_{0};  // exported, or read by ReadAll
    QProgressDialog* exportProgress_ = nullptr;
    TRunOutcome outcome_;
    QElapsedTimer runClock_;
    QTimer runTimer_;

    TQueryHistory history_;
    int historyIndex_ = -1;
};
