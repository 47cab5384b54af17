#pragma once
// Datloader's window: one data file as editable text, loaded into its
// database by the Pump Tables button, or at once when the program runs
// unattended (no /show on the command line).

#include "BackgroundJob.h"
#include "Child_Datamodule.h"
#include "Datloader_console.h"
#include "Datloader_core.h"
#include "Memo.h"
#include "QtAction.h"
#include "ktCommon.h"
#include "ktFile_IO.h"
#include "ktINI_File.h"

#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The session must outlive the window. Construction parses the command
    // line and reads the file named by /in (FormCreate).
    explicit TForm1(TChildDataModule& session, QWidget* parent = nullptr);

    void FormCreate();
    // Unattended run: without /show, loads the file and closes the window.
    void FormShow();
    void ktFile_IO1ReadComplete(TktCustomFile_IO& Sender);
    // A file chosen to open: a data file (named .dat, or with a [Database]
    // section) is read into the text; any other is loaded as a CSV file with
    // the options the user gives it, its first lines shown in the text.
    void ktFile_IO1Open(TktCustomFile_IO& Sender, const std::string& AFilename);
    void Pump_Tables_UIButtonClick();
    // Starts loading the text as it stands (or the CSV file the command line
    // names, or the one last chosen) off the window's thread, showing progress and then the summary
    // in the status line; an error is shown in the error box.
    void PumpTables();
    // A load is under way; the window takes no new one until it ends.
    bool Running() const { return Job_.Running(); }

    // The program's exit status once the window has closed: the last run
    // failed, or the last file could not be read, or some records were
    // rejected, or all went well.
    datloader::TExitStatus ExitStatus() const;

    // Declared in this order: the core's components work on Memo1, and the
    // references below name the core's components.
    gui::TMemo* Memo1;

private:
    datloader::TLoaderCore Core_;

public:
    TktINI_File& ktINI_File1;
    TktFile_IO& ktFile_IO1;
    TktINI_File& ktINI_File_dat;
    TAction_ktFileOpen Action_ktFileOpen1;
    TAction_ktFileExit Action_ktFileExit1;

    // Records per commit, from /commit when given.
    QSpinBox* Commit_Every_SpinBox;
    QPushButton* Pump_Tables_UIButton;
    // The share of a CSV file loaded, in the status line while it loads.
    QProgressBar* Progress_Bar;
    QMenu* File1;
    gui::TQtAction* Open1;
    gui::TQtAction* Exit1;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing during a load stops it at the record under way.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    // Runs `work` on the job's thread; `closeAfter`: the unattended run,
    // which closes the window once it succeeded.
    void StartRun(std::function<void()> work, bool csv, bool closeAfter);
    void RunFinished(const gui::TJobOutcome& outcome, bool closeAfter);
    // The last run, to run again once a refused login was answered.
    std::function<void()> Rerun_;
    void SetRunning(bool running);
    void ShowProgress();

    // What the run's thread counted, shown by the window's timer.
    struct TRunProgress {
        std::mutex Mutex;
        std::string Table;
        long Rows = 0;
        int Permille = 0;
        std::string Waiting;   // a record waits long: the notice, until a row is loaded
    };
    TRunProgress Progress_;
    // The CSV file last chosen in the window, while it is the window's file.
    struct TCsvFile {
        std::string Path;
        datloader::TCsvOptions Options;
    };
    std::optional<TCsvFile> CsvFile_;
    TChildDataModule& Session_;
    // The text as the run began: the run reads this copy, never the memo.
    TktMemoryTextControl RunText_;
    QTimer ProgressTimer_;
    // Last, so that it ends the run before what the run uses goes.
    gui::TBackgroundJob Job_;

    bool shown_ = false;
    bool fileNotRead_ = false;
    bool runFailed_ = false;
};
