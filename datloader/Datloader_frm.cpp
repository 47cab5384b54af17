/*
 * Shows a data file as editable text, or the first lines of a CSV file, and loads it on a
 * background thread. The constructor builds the widgets, has the core parse the command line and
 * reads the file; the first show then queues FormShow, which starts a run unless /show was given.
 * StartRun copies the memo and points the core's callbacks at Progress_, which the run's thread
 * writes and the window's timer reads, both under its mutex. RunFinished takes the outcome: it may
 * ask for a login and run again, show an error, or close the window. ExitStatus sums up the flags
 * left behind.
 */
#include "Datloader_frm.h"

#include "Csv_dialog.h"
#include "ErrorBox.h"
#include "LoginPrompt.h"
#include "ktCommon.h"
#include "ktFileUtils.h"

#include <algorithm>
#include <fstream>

#include <QCloseEvent>
#include <QSpinBox>
#include <QFont>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The first page users see: how to write a data file.
const char* const HelpPage = R"(Pump tables from *.dat files

Tab-delimited files are a simple way to define lookup tables: one section per
table, a line of column names, then one line per row, the values separated by
tabs. To put a tab into a value write #tab#, for a line break write #crlf#
(in any letter case).

Tab-delimited data is easier to read than comma-delimited data: commas
inside values need no special care, and the columns line up. Each value is
loaded as an SQL string in single quotes, so a single quote inside a value is
written twice, as in SQL: O''Brien loads as O'Brien.

The file names its database in a [Database] section, by an alias of the
alias file Firebird_Aliases.ini:

  [Database]
  alias = stock

A tab-delimited section (the default form); the first line after the header
holds the column names, then come the records:

  [COLOURS]
  CODE	NAME
  Action = Clear
  R	Red
  G	Green

Blanks at the start and end of each name and value are removed, so blanks
(and extra tabs) can be used to line the columns up.

These files are not correct INI files, hence the extension .dat. Keep them
beside the database they fill rather than beside this program.

The data file can be named on the command line:  datloader /in stock.dat
Without /show the file is loaded at once and the program ends by itself.

Tab-delimited values are always loaded as strings, and the database converts
them. Where that is not wanted (strings need single quotes, numbers none,
NULL for a missing value), write the records in the Explicit form: each
record is an SQL value list as it would stand in an insert statement.

  [SIZES]
  DataType = Explicit
  Fields = CODE, LABEL, WIDTH
  Action = Append
  'S', 'Small', 10
  'L', 'O''Large', NULL

Extra blanks between the values are ignored by the database. Dates are
written in single quotes, like strings: '2024-07-22'.

Action = Clear empties the table first, Append only adds rows (rows whose key
already exists are skipped), Modify updates the rows whose primary key is
already there and adds the others.

With /show nothing is loaded until you press Pump Tables.

File, Open of any other file than a data file (such as a CSV export of
Dbscope or Sqlbench) asks for the database alias, the table, the delimiter,
the records per commit (10000 unless you say otherwise), whether to check it
only and where failing records go, shows the file's first lines here and
loads it; Pump Tables then loads it again with the same choices. The
choices are remembered per file.

Every record of a data file is committed on its own. For a large file,
/commit 10000 (or the Commit every field) commits after every 10000 records
instead, which loads much faster. A record that fails still ends the run
after the records before it are committed.

A record that meets a row which another transaction holds (another load,
say) waits for it 60 seconds at most; then the run stops at that record,
as at any other error.

Lines that start with // are comments.
)";

constexpr int ProgressInterval = 200; // milliseconds between progress updates

// The open dialog offers CSV files beside data files.
const std::string OpenFilter = std::string("Data and CSV Files|*.dat;*.csv|") + ktTextFilesFilter;

// Lines of a CSV file shown in the text while it is the window's file.
constexpr int ShownCsvLines = 1000;

// A data file: named .dat, or holding a [Database] section in its first lines.
bool IsDataFile(const std::string& path)
{
    // The name alone settles it, without opening the file. For other names the marker is looked
    // for in the first 1000 lines, in either letter case; a file that cannot be opened counts as
    // no data file.
    if (SameText_kt(ktExtractFileExt(path), ".dat"))
        return true;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < ShownCsvLines && std::getline(file, line); ++i)
        if (SameText_kt(Trim_kt(line), "[Database]"))
            return true;
    return false;
}

// The file's first lines, and a last line saying how much more there is.
std::string FirstLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text;
    std::string line;
    for (int i = 0; i < ShownCsvLines && std::getline(file, line); ++i)
        text += line + "\n";
    // After exactly 1000 lines the stream is at its end and no note is added; with 1001 there is
    // still a character to peek at. When the loop ended for lack of lines, peek also reports the
    // end.
    if (file.peek() != std::char_traits<char>::eof())
        text += "... (the first " + std::to_string(ShownCsvLines) + " lines are shown; all are loaded)\n";
    return text;
}

} // namespace

TForm1::TForm1(TChildDataModule& session, QWidget* parent)
    : QMainWindow(parent),
      Memo1(new gui::TMemo(this)),
      Core_(*Memo1, session),
      ktINI_File1(Core_.ktINI_File1),
      ktFile_IO1(Core_.ktFile_IO1),
      ktINI_File_dat(Core_.ktINI_File_dat),
      Action_ktFileExit1([this] { close(); }),
      Session_(session)
{
    // The widgets and handlers must be there before the other two steps: FormCreate sets the spin
    // box, and the file it reads has to come through the window's read handler, not the one the
    // core set for itself.
    CreateComponents();
    Core_.Loaded();
    FormCreate();
}

void TForm1::CreateComponents()
{
    setWindowTitle(QStringLiteral("Pump tables from *.dat file"));
    resize(870, 460);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(16, 16, 21, 8);
    layout->setSpacing(15);

    QFont courier(QStringLiteral("Courier New"), 8);
    courier.setStyleHint(QFont::TypeWriter);
    Memo1->setParent(client);
    Memo1->setFont(courier);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->SetText(HelpPage);
    // The help page is not the user's text, so it must not count as an edit.
    Memo1->SetModified(false);
    layout->addWidget(Memo1, 1);

    auto* buttons = new QHBoxLayout;
    // 704 - 16 - 200 - 15 = 473 pixels of room before the spin box: 16 is the layout's left
    // margin, 200 the width of the spin box and 15 the space added after it. Whoever changes one
    // of those changes this sum too.
    buttons->addSpacing(704 - 16 - 200 - 15);
    Commit_Every_SpinBox = new QSpinBox(client);
    Commit_Every_SpinBox->setRange(1, 1000000000);
    Commit_Every_SpinBox->setPrefix(QStringLiteral("Commit every "));
    Commit_Every_SpinBox->setSuffix(QStringLiteral(" records"));
    // Qt shows this text in place of the number at the minimum of the range, here 1.
    Commit_Every_SpinBox->setSpecialValueText(QStringLiteral("Commit every record"));
    Commit_Every_SpinBox->setToolTip(QStringLiteral("Records loaded per commit; 1 commits each record on its own"));
    Commit_Every_SpinBox->setFixedSize(200, 25);
    buttons->addWidget(Commit_Every_SpinBox);
    buttons->addSpacing(15);
    Pump_Tables_UIButton = new QPushButton(QStringLiteral("Pump Tables"), client);
    Pump_Tables_UIButton->setFixedSize(97, 25);
    buttons->addWidget(Pump_Tables_UIButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    Progress_Bar = new QProgressBar(this);
    // In thousandths, the unit of TRunProgress::Permille.
    Progress_Bar->setRange(0, 1000);
    Progress_Bar->setTextVisible(false);
    Progress_Bar->setMaximumWidth(200);
    Progress_Bar->setVisible(false);
    statusBar()->addPermanentWidget(Progress_Bar);

    // Replaces the handler set by the core's constructor; the new one calls the core's method
    // itself.
    ktFile_IO1.OnReadComplete = [this](TktCustomFile_IO& sender) { ktFile_IO1ReadComplete(sender); };
    // A file picked by the user is sorted here into data file or CSV file; only the first kind is
    // read into the memo.
    ktFile_IO1.OnOpen = [this](TktCustomFile_IO& sender, const std::string& name) { ktFile_IO1Open(sender, name); };
    ktFile_IO1.SetFilter(OpenFilter);
    connect(&ProgressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
    Action_ktFileOpen1.SetktFile_IO(&ktFile_IO1);

    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    Open1 = new gui::TQtAction(Action_ktFileOpen1, QKeySequence(Qt::CTRL | Qt::Key_O), this);
    Open1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Open1->setToolTip(QStringLiteral("Open"));
    Open1->setStatusTip(QStringLiteral("Open a file"));
    Exit1 = new gui::TQtAction(Action_ktFileExit1, QKeySequence(Qt::ALT | Qt::Key_X), this);
    Exit1->setToolTip(QStringLiteral("Exit"));
    Exit1->setStatusTip(QStringLiteral("Exit application"));
    File1->addAction(Open1);
    File1->addSeparator();
    File1->addAction(Exit1);
    // Menu shortcuts work while the window has the focus, menu closed or not.
    addAction(Open1);
    addAction(Exit1);

    connect(Pump_Tables_UIButton, &QPushButton::clicked, this, gui::Guarded([this] { Pump_Tables_UIButtonClick(); }));
}

void TForm1::FormCreate()
{
    try {
        Core_.UseLoginRequested();
        // Limited to the spin box's maximum before the cast to int: /commit 2000000000 becomes
        // 1000000000. A CSV file from the command line does not use this value, as
        // CsvOptionsRequested reads /commit again with a default of its own.
        Commit_Every_SpinBox->setValue(static_cast<int>(std::min<long>(Core_.CommitEveryRequested(), 1000000000)));
        // A CSV file is read as it is loaded, not into the text.
        if (!Core_.CsvRequested())
            Core_.OpenCommandLineFile();
    } catch (...) {
        // An error in the login, in /commit or in the file skips the steps after it but leaves the
        // window usable. The flag stays until a file is read successfully.
        fileNotRead_ = true;
        gui::ShowCurrentException();
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event again when a hidden or minimised window comes back; the flag keeps
    // that from starting another load.
    if (shown_)
        return;
    shown_ = true;
    // Once the window is on the screen, so that an unattended run shows its progress.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TForm1::FormShow()
{
    if (Core_.ShowRequested())
        return;
    StartRun([this] { Core_.CsvRequested() ? Core_.LoadCsv() : Core_.PumpTables(RunText_); }, Core_.CsvRequested(),
             true);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    Job_.Abandon();
    QMainWindow::closeEvent(event);
}

void TForm1::ktFile_IO1ReadComplete(TktCustomFile_IO& Sender)
{
    // The core goes first, so that its keys match the text before the window treats the file as
    // loaded. Dropping the CSV choice makes Pump Tables work on the text again, which may then be
    // edited.
    Core_.ktFile_IO1ReadComplete(Sender);
    CsvFile_.reset();
    Memo1->setReadOnly(false);
    fileNotRead_ = false;
}

void TForm1::ktFile_IO1Open(TktCustomFile_IO& Sender, const std::string& AFilename)
{
    if (IsDataFile(AFilename)) {
        Sender.Read();
        return;
    }
    std::optional<datloader::TCsvOptions> options = datloader::AskCsvOptions(AFilename, this);
    // Cancelling the dialog changes nothing: the file shown before stays the window's file.
    if (!options)
        return;
    options->LockTimeout = Core_.LockTimeout;
    // Has to be set before PumpTables below, which takes the CSV branch because of it.
    CsvFile_ = TCsvFile{AFilename, *options};
    Memo1->SetText(FirstLines(AFilename));
    Memo1->SetModified(false);
    // The load reads the file from disk, so changes typed into this excerpt would have no effect.
    Memo1->setReadOnly(true);
    PumpTables();
}

void TForm1::Pump_Tables_UIButtonClick()
{
    PumpTables();
}

void TForm1::PumpTables()
{
    if (CsvFile_) {
        // The run gets a copy of the path and options, so a later change of CsvFile_ cannot reach
        // a thread at work. A CSV file chosen in the window goes before one named on the command
        // line.
        StartRun([this, csv = *CsvFile_] { Core_.LoadCsv(csv.Path, csv.Options); }, true, false);
        return;
    }
    Core_.CommitEvery = Commit_Every_SpinBox->value();
    StartRun([this] { Core_.CsvRequested() ? Core_.LoadCsv() : Core_.PumpTables(RunText_); }, Core_.CsvRequested(),
             false);
}

void TForm1::StartRun(std::function<void()> work, bool csv, bool closeAfter)
{
    if (Running())
        return;
    // Widgets may be touched on the window's thread only, so the lines are copied here, before the
    // job starts.
    RunText_.SetLines(Memo1->Lines());
    {
        const std::lock_guard lock(Progress_.Mutex);
        Progress_.Table.clear();
        Progress_.Rows = 0;
        Progress_.Permille = 0;
        Progress_.Waiting.clear();
    }
    // This callback and the two below are called from the run, off the window's thread. They touch
    // nothing but Progress_, and ShowProgress brings the values to the widgets.
    Core_.OnPumpEvent = [this](const datloader::TPumpEvent& event) {
        const std::lock_guard lock(Progress_.Mutex);
        Progress_.Table = event.Table;
        if (event.Kind == datloader::TPumpEvent::RowLoaded) {
            ++Progress_.Rows;
            Progress_.Waiting.clear();
        }
    };
    Core_.OnProgress = [this](std::uint64_t read, std::uint64_t size) {
        const std::lock_guard lock(Progress_.Mutex);
        // 3000000 bytes of 8000000 give 375. An empty file counts as wholly read, which also
        // avoids a division by zero.
        Progress_.Permille = size > 0 ? static_cast<int>(1000 * read / size) : 1000;
    };
    Core_.OnLockWait = [this](const std::string& notice) {
        const std::lock_guard lock(Progress_.Mutex);
        Progress_.Waiting = notice;
    };
    // Copies the work, so it has to stand before the move into the job below. The repeated run
    // does not close the window, as only attended runs are repeated.
    Rerun_ = [this, work, csv] { StartRun(work, csv, false); };
    // Taken as failed until RunFinished sees success, so a run given up by closing the window also
    // ends in ExitLoadFailed.
    runFailed_ = true;
    Progress_Bar->setValue(0);
    // LoadCsv alone reports a share of the file read; a data file shows its row count in the
    // status line instead.
    Progress_Bar->setVisible(csv);
    SetRunning(true);
    ProgressTimer_.start(ProgressInterval);
    Job_.Start(*Session_.IBDatabase_Basic, std::move(work),
               [this, closeAfter](const gui::TJobOutcome& outcome) { RunFinished(outcome, closeAfter); });
}

void TForm1::RunFinished(const gui::TJobOutcome& outcome, bool closeAfter)
{
    ProgressTimer_.stop();
    SetRunning(false);
    // An unattended run is not asked for a login, as nobody may be there to answer. AskLogin
    // returning true means that the run is to be repeated.
    if (outcome.Error && !closeAfter && gui::AskLogin(this, Session_, Session_.DatabaseAlias())) {
        // Queued so that this callback has returned first: StartRun does nothing while the job
        // still counts as running.
        QTimer::singleShot(0, this, Rerun_); // the same run with the login given
        return;
    }
    if (outcome.Error) {
        statusBar()->showMessage(QStringLiteral("Stopped by an error. ") +
                                 QString::fromStdString(Core_.Summary().StatusLine()));
        try {
            // ShowCurrentException works on the exception being handled, so the stored one is
            // thrown again. The return below also keeps the window of an unattended run open after
            // an error.
            std::rethrow_exception(outcome.Error);
        } catch (...) {
            gui::ShowCurrentException();
        }
        return;
    }
    runFailed_ = false;
    Progress_Bar->setValue(Progress_Bar->maximum());
    statusBar()->showMessage(QString::fromStdString(Core_.Summary().StatusLine()));
    if (!closeAfter)
        return;
    // The status line goes with the window.
    datloader::WriteWarnings(Core_.Summary());
    close();
}

void TForm1::SetRunning(bool running)
{
    Pump_Tables_UIButton->setEnabled(!running);
    Commit_Every_SpinBox->setEnabled(!running);
    Open1->setEnabled(!running);
    // After a run on a CSV file the text stays read-only, as it is just an excerpt.
    Memo1->setReadOnly(running || CsvFile_);
}

void TForm1::ShowProgress()
{
    const std::lock_guard lock(Progress_.Mutex);
    Progress_Bar->setValue(Progress_.Permille);
    // A waiting notice goes before the row count and stays until a row is loaded. Before the first
    // event both texts are empty and the status line is left alone.
    if (!Progress_.Waiting.empty())
        statusBar()->showMessage(QString::fromStdString(Progress_.Waiting));
    else if (!Progress_.Table.empty())
        statusBar()->showMessage(QStringLiteral("Loading %1: %2 rows so far")
                                     .arg(QString::fromStdString(Progress_.Table))
                                     .arg(Progress_.Rows));
}

datloader::TExitStatus TForm1::ExitStatus() const
{
    // The gravest result wins: a failed run hides an unread file, and that hides rejected records.
    // A run that rejected 3 records and reached its end gives ExitSomeRejected.
    if (runFailed_)
        return datloader::ExitLoadFailed;
    if (fileNotRead_)
        return datloader::ExitFileNotRead;
    return Core_.Summary().Rejected() > 0 ? datloader::ExitSomeRejected : datloader::ExitLoaded;
}
