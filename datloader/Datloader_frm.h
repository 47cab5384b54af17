#pragma once
// Datloader's window: one data file as editable text, loaded into its
// database by the Pump Tables button, or at once when the program runs
// unattended (no /show on the command line).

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
    void Pump_Tables_UIButtonClick();
    // Loads the text as it stands, showing progress and then the summary in
    // the status line. Errors propagate.
    void PumpTables();

    // The program's exit status once the window has closed: the last run
    // failed, or the last file could not be read, or all went well.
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

private:
    void CreateComponents();
    void ShowProgress();

    bool shown_ = false;
    bool fileNotRead_ = false;
    bool runFailed_ = false;
};
