#include "Sqlbench_frm.h"

#include "AliasNames.h"
#include "DBErrors.h"
#include "ErrorBox.h"
#include "IBForwardQuery.h"
#include "SqlHighlighter.h"
#include "CountText.h"
#include "DelimitedText.h"
#include "CellsCopy.h"
#include "Firebird_Location_DM.h"
#include "ktCommon.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

constexpr const char* SampleQuery = "select current_timestamp, current_user from rdb$database";
constexpr int HistoryListed = 20;

QString Seconds(qint64 milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'f', 3) + QStringLiteral(" s");
}

// The first line of a text, shortened, for the history's list.
QString Headline(const QString& text)
{
    QString line = text.simplified();
    return line.size() > 80 ? line.left(77) + QStringLiteral("...") : line;
}

} // namespace

TForm1::TForm1(TChild_DataModule& session, QWidget* parent) : QMainWindow(parent), Child_DataModule(session)
{
    CreateComponents();
    FormCreate();
}

TForm1::~TForm1()
{
    WaitForRun();
}

void TForm1::CreateComponents()
{
    setWindowTitle(QStringLiteral("Sqlbench"));
    resize(870, 505);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    Panel3 = new QWidget(Splitter1);
    Panel3->setMinimumHeight(90);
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
    Input_Query_UIMemo->installEventFilter(this);
    new TSqlHighlighter(Input_Query_UIMemo->document());
    connect(Input_Query_UIMemo, &QPlainTextEdit::cursorPositionChanged, this, &TForm1::MarkCurrentLine);
    MarkCurrentLine();
    memoLayout->addWidget(Input_Query_UIMemo);
    top->addWidget(Panel2, 1);

    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(0, 16, 0, 0);
    controls->setSpacing(6);
    Database_ComboBox = new QComboBox(Panel3);
    Database_ComboBox->setEditable(true);
    Database_ComboBox->setFixedWidth(166);
    Database_ComboBox->setInsertPolicy(QComboBox::NoInsert);
    controls->addWidget(Database_ComboBox);
    controls->addSpacing(9);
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
    controls->addStretch();
    top->addLayout(controls);

    Panel1 = new QWidget(Splitter1);
    Panel1->setMinimumHeight(90);
    auto* gridLayout = new QVBoxLayout(Panel1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new gui::TDBGrid(Panel1);
    DBGrid1->SetDataSource(Child_DataModule.Query_DataSource.get());
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection); // cells to copy
    gridLayout->addWidget(DBGrid1);

    Splitter1->addWidget(Panel3);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({111, 362});

    connect(Run_Query_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Run_Query_UIButtonClick(); }));
    connect(Run_Script_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Run_Script_UIButtonClick(); }));
    connect(Cancel_UIButton, &QPushButton::clicked, this, [this] { Cancel_UIButtonClick(); });
    connect(Export_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Export_UIButtonClick(); }));
    ChooseExportFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export the result"), QString(),
                                            QStringLiteral("CSV (*.csv);;Tab-separated (*.tsv *.txt)"));
    };
    DBGrid1->installEventFilter(this);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, this), &QShortcut::activated, Run_Query_UIButton, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, Run_Script_UIButton, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, Cancel_UIButton, &QPushButton::click);
    connect(History_ComboBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < history_.Entries().size())
            Input_Query_UIMemo->setPlainText(history_.Entries()[index]);
        historyIndex_ = index;
        Input_Query_UIMemo->setFocus();
    });
    connect(&DBGrid1->GridModel(), &QAbstractItemModel::rowsInserted, this, &TForm1::ShowQueryStatus);
    History_Problem_UILabel = new QLabel(this);
    History_Problem_UILabel->hide();
    statusBar()->addPermanentWidget(History_Problem_UILabel);
    runTimer_.setInterval(100);
    connect(&runTimer_, &QTimer::timeout, this, &TForm1::ShowRunning);
}

void TForm1::FormCreate()
{
    for (const std::string& alias : gui::ReadAliasNames())
        Database_ComboBox->addItem(QString::fromStdString(alias));
    Database_ComboBox->setCurrentIndex(0);
    ShowHistoryProblem(history_.Load(TQueryHistory::DefaultFile()));
    ShowHistory();
}

// --- running

QString TForm1::TextToRun(int& position) const
{
    const QTextCursor cursor = Input_Query_UIMemo->textCursor();
    if (!cursor.hasSelection()) {
        position = 0;
        return Input_Query_UIMemo->toPlainText();
    }
    position = cursor.selectionStart();
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void TForm1::Run_Query_UIButtonClick()
{
    TScriptStatement statement;
    statement.Text = TextToRun(textPosition_);
    StartRun({statement}, false);
}

void TForm1::Run_Script_UIButtonClick()
{
    const QString text = TextToRun(textPosition_);
    std::vector<TScriptStatement> statements = SplitScript(text);
    Remember(text);
    StartRun(std::move(statements), true);
}

void TForm1::StartRun(std::vector<TScriptStatement> statements, bool script)
{
    if (Running())
        return;
    statusBar()->clearMessage();
    if (!script)
        Remember(statements.front().Text);
    Child_DataModule.SetDatabaseAlias(Database_ComboBox->currentText().toStdString());
    if (!Child_DataModule.IBDatabase_Basic->Connected())
        return; // nothing runs: not connected
    statements_ = std::move(statements);
    script_ = script;
    // The worker owns the data set until it hands it back.
    Child_DataModule.Query_DataSource->SetDataSet(nullptr);
    StartWorker(script ? TRunKind::Script : TRunKind::Query, [this] { RunStatements(); });
}

void TForm1::StartWorker(TRunKind kind, std::function<void()> job)
{
    kind_ = kind;
    outcome_ = {};
    cancelRequested_ = false;
    SetBusy(true);
    runClock_.start();
    ShowRunning();
    worker_ = std::thread([this, job = std::move(job)] {
        try {
            job();
        } catch (...) {
            outcome_.Error = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this] { FinishRun(); }, Qt::QueuedConnection);
    });
}

// --- export

void TForm1::Export_UIButtonClick()
{
    const TIBQuery& query = *Child_DataModule.IBQuery_Basic;
    if (Running() || !query.Active()) {
        statusBar()->showMessage(QStringLiteral("No result to export"));
        return;
    }
    const QString fileName = ChooseExportFile ? ChooseExportFile() : QString();
    if (fileName.isEmpty())
        return;
    const bool tabs = fileName.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive) ||
                      fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    exportFile_ = std::make_unique<QFile>(fileName);
    if (!exportFile_->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Cannot write " + fileName.toStdString() + ": " +
                                 exportFile_->errorString().toStdString());
    progressRows_ = 0;
    exportProgress_ = new QProgressDialog(QStringLiteral("Exporting…"), QStringLiteral("Cancel"), 0, 0, this);
    exportProgress_->setWindowModality(Qt::WindowModal);
    exportProgress_->setMinimumDuration(0);
    connect(exportProgress_, &QProgressDialog::canceled, this, &TForm1::Cancel_UIButtonClick);
    exportProgress_->show();
    const std::string sql = query.SQL();
    const gui::TDelimitedFormat format = tabs ? gui::TDelimitedFormat::Tsv : gui::TDelimitedFormat::Csv;
    StartWorker(TRunKind::Export, [this, sql, format] { ExportRows(sql, format); });
}

// The worker's part: the rows go from the server to the file a chunk at a time.
void TForm1::ExportRows(const std::string& sql, gui::TDelimitedFormat format)
{
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(Child_DataModule.IBDatabase_Basic.get());
    transaction.SetReadOnly(true);
    TIBForwardQuery reader(*Child_DataModule.IBDatabase_Basic, transaction, sql);
    const std::vector<std::string> names = reader.ColumnNames();
    std::vector<gui::TDelimitedValue> fields(names.begin(), names.end());
    const std::string header = gui::DelimitedLine(fields, format);
    exportFile_->write(header.data(), static_cast<qint64>(header.size()));
    std::vector<TRow> rows;
    for (bool more = true; more && !cancelRequested_;) {
        more = reader.Fetch(1000, rows);
        std::string chunk;
        for (const TRow& row : rows) {
            fields.clear();
            for (const TFieldValue& value : row)
                fields.push_back(value.Null ? std::nullopt : gui::TDelimitedValue(value.Data));
            chunk += gui::DelimitedLine(fields, format);
        }
        if (exportFile_->write(chunk.data(), static_cast<qint64>(chunk.size())) != static_cast<qint64>(chunk.size()))
            throw std::runtime_error("Cannot write " + exportFile_->fileName().toStdString() + ": " +
                                     exportFile_->errorString().toStdString());
        progressRows_ += static_cast<std::int64_t>(rows.size());
    }
    transaction.Commit();
}

void TForm1::StartReadAll()
{
    TIBQuery& query = *Child_DataModule.IBQuery_Basic;
    progressRows_ = query.RecordCount();
    Child_DataModule.Query_DataSource->SetDataSet(nullptr);
    // A chunk at a time, so that Cancel stops between chunks and the rows read stay.
    StartWorker(TRunKind::ReadAll, [this, &query] {
        while (!cancelRequested_ && query.Active() && !query.AllFetched()) {
            query.FetchTo(query.RecordCount());
            progressRows_ = query.RecordCount();
        }
    });
}

void TForm1::FinishReadAll()
{
    const int last = DBGrid1->model()->rowCount() - 1;
    if (last >= 0)
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(last, 0));
    if (outcome_.Error) {
        try {
            std::rethrow_exception(outcome_.Error);
        } catch (...) {
            gui::ShowCurrentException();
        }
    }
    ShowQueryStatus();
    if (cancelRequested_)
        statusBar()->showMessage(QStringLiteral("Cancelled, ") + statusBar()->currentMessage());
}

void TForm1::FinishExport()
{
    delete exportProgress_;
    exportProgress_ = nullptr;
    const bool complete = !outcome_.Error && !cancelRequested_ && exportFile_->flush();
    exportFile_->close();
    if (!complete)
        exportFile_->remove();
    const QString name = exportFile_->fileName();
    exportFile_.reset();
    if (cancelRequested_) {
        statusBar()->showMessage(QStringLiteral("Cancelled"));
        return;
    }
    if (outcome_.Error) {
        try {
            std::rethrow_exception(outcome_.Error);
        } catch (...) {
            gui::ShowCurrentException();
        }
        return;
    }
    statusBar()->showMessage(gui::Plural(static_cast<std::uint64_t>(progressRows_.load()), "row", "rows") +
                             QStringLiteral(" exported to ") + name + QStringLiteral("  ·  took ") +
                             Seconds(statementMilliseconds_));
}

void TForm1::RunStatements()
{
    if (script_)
        Child_DataModule.IBQuery_Basic->Close(); // the grid shows this script's rows, or none
    for (int i = 0; i < static_cast<int>(statements_.size()) && !cancelRequested_; ++i) {
        try {
            RunOne(statements_[i]);
        } catch (...) {
            outcome_.FailedStatement = i;
            outcome_.Error = std::current_exception();
            return;
        }
        if (statements_[i].Kind != TScriptStatement::TKind::SetTerm)
            ++outcome_.StatementsRun;
    }
}

void TForm1::RunOne(const TScriptStatement& statement)
{
    using TKind = TScriptStatement::TKind;
    if (statement.Kind == TKind::SetTerm)
        return;
    if (statement.Kind == TKind::IsqlCommand)
        throw EDatabaseError(statement.Command.toStdString() +
                             " is a command of isql, not SQL: Sqlbench does not run it");
    const std::string sql = script_ ? statement.Text.toStdString()
                                    : QString(statement.Text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
    if (OpensAsResult(sql)) {
        Child_DataModule.OpenQuery(sql);
        outcome_.LastReturnedRows = true;
    } else if (!script_) {
        Child_DataModule.ExecuteSQL(sql);
        outcome_.RowsChanged += Child_DataModule.RowsAffected();
        outcome_.LastReturnedRows = false;
    } else {
        // Beside the query, so that the grid keeps the script's last rows.
        TIBTransaction transaction;
        transaction.SetDefaultDatabase(Child_DataModule.IBDatabase_Basic.get());
        TIBQuery query;
        query.SetDatabase(Child_DataModule.IBDatabase_Basic.get());
        query.SetTransaction(&transaction);
        query.SetSQL(sql);
        query.ExecSQL();
        outcome_.RowsChanged += query.RowsAffected();
        query.Close();
        if (transaction.InTransaction())
            transaction.Commit();
    }
}

// The database decides, by the type of the prepared text. A text that does
// not prepare, or no live connection, goes the way of a statement, whose
// execution reports why.
bool TForm1::OpensAsResult(const std::string& SQL)
{
    if (!Child_DataModule.IBDatabase_Basic->Connected())
        return false;
    try {
        return Child_DataModule.IBQuery_Basic->ReturnsRows(SQL);
    } catch (const std::exception&) {
        return false;
    }
}

void TForm1::Cancel_UIButtonClick()
{
    if (!Running())
        return;
    cancelRequested_ = true;
    if (kind_ != TRunKind::ReadAll)
        Child_DataModule.IBDatabase_Basic->CancelOperation();
    ShowRunning();
}

void TForm1::FinishRun()
{
    if (!worker_.joinable())
        return;
    worker_.join();
    statementMilliseconds_ = runClock_.elapsed();
    SetBusy(false);
    if (kind_ == TRunKind::Export) {
        FinishExport();
        return;
    }
    Child_DataModule.Query_DataSource->SetDataSet(Child_DataModule.IBQuery_Basic.get());
    if (kind_ == TRunKind::ReadAll) {
        FinishReadAll();
        return;
    }
    if (cancelRequested_ && (outcome_.Error || outcome_.StatementsRun < SqlStatements(statements_.size()))) {
        statusBar()->showMessage(QStringLiteral("Cancelled"));
        return;
    }
    if (outcome_.Error) {
        ReportError(outcome_.Error);
        return;
    }
    if (script_)
        ShowScriptStatus();
    else if (outcome_.LastReturnedRows)
        ShowQueryStatus();
    else
        ShowStatementStatus(outcome_.RowsChanged);
}

// The statements among the run's first `count`, SET TERM not counted.
int TForm1::SqlStatements(std::size_t count) const
{
    return static_cast<int>(std::count_if(statements_.begin(), statements_.begin() + static_cast<std::ptrdiff_t>(count),
                                          [](const TScriptStatement& s) { return s.Kind != TScriptStatement::TKind::SetTerm; }));
}

void TForm1::WaitForRun()
{
    if (!Running())
        return;
    Cancel_UIButtonClick();
    FinishRun();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    WaitForRun();
    QMainWindow::closeEvent(event);
}

void TForm1::SetBusy(bool busy)
{
    for (QWidget* widget : {static_cast<QWidget*>(Run_Query_UIButton), static_cast<QWidget*>(Run_Script_UIButton),
                            static_cast<QWidget*>(Export_UIButton), static_cast<QWidget*>(Database_ComboBox)})
        widget->setEnabled(!busy);
    Cancel_UIButton->setEnabled(busy);
    if (busy) {
        DBGrid1->setCursor(Qt::BusyCursor);
        runTimer_.start();
    } else {
        DBGrid1->unsetCursor();
        runTimer_.stop();
    }
}

// Ticks while a run is on; a cancel that reached the server between two
// requests is asked again.
void TForm1::ShowRunning()
{
    if (!Running())
        return;
    if (cancelRequested_ && kind_ != TRunKind::ReadAll)
        Child_DataModule.IBDatabase_Basic->CancelOperation();
    if (exportProgress_)
        exportProgress_->setLabelText(gui::Plural(static_cast<std::uint64_t>(progressRows_.load()), "row", "rows") +
                                      QStringLiteral(" exported"));
    QString what = cancelRequested_ ? QStringLiteral("Cancelling… ") : QStringLiteral("Running… ");
    if (kind_ == TRunKind::ReadAll)
        what = gui::Plural(static_cast<std::uint64_t>(progressRows_.load()), "row read", "rows read") +
               QStringLiteral(", reading… ");
    statusBar()->showMessage(what + QString::number(runClock_.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s"));
}

// --- errors

void TForm1::ReportError(const std::exception_ptr& error)
{
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromStdString(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    const TScriptStatement& statement = statements_[outcome_.FailedStatement];
    ShowErrorPosition(statement, message);
    if (script_) {
        const int number = SqlStatements(static_cast<std::size_t>(outcome_.FailedStatement)) + 1;
        statusBar()->showMessage(QStringLiteral("Stopped at statement %1 of %2, %3")
                                     .arg(number)
                                     .arg(SqlStatements(statements_.size()))
                                     .arg(gui::Plural(outcome_.RowsChanged, "row changed", "rows changed")));
        message = QStringLiteral("Statement %1 (line %2):\r\n").arg(number).arg(statement.Line) + message;
    }
    gui::ShowErrorBox(message);
}

void TForm1::ShowErrorPosition(const TScriptStatement& statement, const QString& message)
{
    QTextDocument* document = Input_Query_UIMemo->document();
    const int start = textPosition_ + statement.Position;
    QTextCursor cursor(document);
    cursor.setPosition(std::min(start, document->characterCount() - 1));
    static const QRegularExpression where(QStringLiteral("line (\\d+), column (\\d+)"));
    const auto match = where.match(message);
    if (match.hasMatch()) {
        const int line = match.captured(1).toInt();
        const int column = match.captured(2).toInt();
        const QStringList lines = statement.Text.split(QLatin1Char('\n'));
        // The engine names garbage positions for some errors: those outside the statement are ignored.
        if (line >= 1 && line <= lines.size() && column >= 1 && column <= lines[line - 1].size() + 1) {
            int offset = column - 1;
            for (int i = 0; i < line - 1; ++i)
                offset += static_cast<int>(lines[i].size()) + 1;
            cursor.setPosition(start + offset);
            cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        }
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
    line.cursor.clearSelection();
    Input_Query_UIMemo->setExtraSelections({line});
}

// --- history

void TForm1::Remember(const QString& text)
{
    ShowHistoryProblem(history_.Add(text));
    historyIndex_ = -1;
    ShowHistory();
}

void TForm1::ShowHistoryProblem(const QString& problem)
{
    History_Problem_UILabel->setText(problem);
    History_Problem_UILabel->setVisible(!problem.isEmpty());
}

void TForm1::ShowHistory()
{
    History_ComboBox->clear();
    const QStringList& entries = history_.Entries();
    for (int i = 0; i < std::min<int>(HistoryListed, entries.size()); ++i)
        History_ComboBox->addItem(Headline(entries[i]));
    History_ComboBox->setCurrentIndex(-1);
}

// Ctrl+Up goes back to older texts, Ctrl+Down forward again.
void TForm1::StepHistory(int step)
{
    int index = historyIndex_ + step;
    // An entry the editor already shows is passed over.
    while (index >= 0 && index < history_.Entries().size() &&
           history_.Entries()[index] == Input_Query_UIMemo->toPlainText())
        index += step;
    if (index < 0 || index >= history_.Entries().size())
        return;
    historyIndex_ = index;
    Input_Query_UIMemo->setPlainText(history_.Entries()[index]);
    Input_Query_UIMemo->moveCursor(QTextCursor::End);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(gui::SelectedCellsText(*DBGrid1));
            return true;
        }
        const TIBQuery& query = *Child_DataModule.IBQuery_Basic;
        if (key->matches(QKeySequence::MoveToEndOfDocument) && !Running() && query.Active() && !query.AllFetched()) {
            StartReadAll();
            return true;
        }
    }
    if (watched == Input_Query_UIMemo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            StepHistory(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- the status line

void TForm1::ShowQueryStatus()
{
    if (Running())
        return;
    const TIBQuery& query = *Child_DataModule.IBQuery_Basic;
    if (!query.Active())
        return; // nothing ran: not connected
    const int rows = query.RecordCount();
    QString text = query.AllFetched() ? gui::Plural(static_cast<std::uint64_t>(rows), "row", "rows")
                                      : gui::Plural(static_cast<std::uint64_t>(rows), "row read", "rows read") +
                                            QStringLiteral(", more to come");
    statusBar()->showMessage(text + QStringLiteral("  ·  statement took ") + Seconds(statementMilliseconds_));
}

void TForm1::ShowStatementStatus(std::uint64_t rows)
{
    statusBar()->showMessage(QStringLiteral("Statement executed and committed, ") +
                             gui::Plural(rows, "row changed", "rows changed") + QStringLiteral("  ·  took ") +
                             Seconds(statementMilliseconds_));
}

void TForm1::ShowScriptStatus()
{
    statusBar()->showMessage(gui::Plural(static_cast<std::uint64_t>(outcome_.StatementsRun), "statement ran", "statements ran") +
                             QStringLiteral(", ") + gui::Plural(outcome_.RowsChanged, "row changed", "rows changed") +
                             QStringLiteral("  ·  took ") + Seconds(statementMilliseconds_));
}
