#include "Sqlbench_frm.h"

#include "AliasNames.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "ktCommon.h"

#include <QFont>
#include <QHBoxLayout>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

constexpr const char* SampleQuery = "select current_timestamp, current_user from rdb$database";

QString Seconds(qint64 milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'f', 3) + QStringLiteral(" s");
}

} // namespace

TForm1::TForm1(TChild_DataModule& session, QWidget* parent) : QMainWindow(parent), Child_DataModule(session)
{
    CreateComponents();
    FormCreate();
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
    memoLayout->addWidget(Input_Query_UIMemo);
    top->addWidget(Panel2, 1);

    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(0, 16, 0, 0);
    controls->setSpacing(15);
    Database_ComboBox = new QComboBox(Panel3);
    Database_ComboBox->setEditable(true);
    Database_ComboBox->setFixedWidth(166);
    Database_ComboBox->setInsertPolicy(QComboBox::NoInsert);
    controls->addWidget(Database_ComboBox);
    Run_Query_UIButton = new QPushButton(QStringLiteral("Run Query"), Panel3);
    Run_Query_UIButton->setFixedSize(75, 25);
    Run_Query_UIButton->setToolTip(QStringLiteral("Run the text against the alias (Ctrl+Return)"));
    controls->addWidget(Run_Query_UIButton);
    controls->addStretch();
    top->addLayout(controls);

    Panel1 = new QWidget(Splitter1);
    Panel1->setMinimumHeight(90);
    auto* gridLayout = new QVBoxLayout(Panel1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new gui::TDBGrid(Panel1);
    DBGrid1->SetDataSource(Child_DataModule.Query_DataSource.get());
    gridLayout->addWidget(DBGrid1);

    Splitter1->addWidget(Panel3);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({111, 362});

    connect(Run_Query_UIButton, &QPushButton::clicked, this, gui::Guarded([this](bool) { Run_Query_UIButtonClick(); }));
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, this), &QShortcut::activated, Run_Query_UIButton, &QPushButton::click);
    connect(&DBGrid1->GridModel(), &QAbstractItemModel::rowsInserted, this, &TForm1::ShowQueryStatus);
}

void TForm1::FormCreate()
{
    for (const std::string& alias : gui::ReadAliasNames())
        Database_ComboBox->addItem(QString::fromStdString(alias));
    Database_ComboBox->setCurrentIndex(0);
}

void TForm1::Run_Query_UIButtonClick()
{
    statusBar()->clearMessage();
    const std::string Alias = Database_ComboBox->currentText().toStdString();
    Child_DataModule.SetDatabaseAlias(Alias);
    const std::string SQL = Input_Query_UIMemo->Text();
    QElapsedTimer clock;
    clock.start();
    if (OpensAsResult(SQL)) {
        Child_DataModule.OpenQuery(SQL);
        statementMilliseconds_ = clock.elapsed();
        ShowQueryStatus();
    } else {
        Child_DataModule.ExecuteSQL(SQL);
        statementMilliseconds_ = clock.elapsed();
        ShowStatementStatus();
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

void TForm1::ShowQueryStatus()
{
    const TIBQuery& query = *Child_DataModule.IBQuery_Basic;
    if (!query.Active())
        return; // nothing ran: not connected
    const int rows = query.RecordCount();
    QString text = query.AllFetched() ? QStringLiteral("%1 rows").arg(rows)
                                      : QStringLiteral("%1 rows fetched so far (more as you scroll)").arg(rows);
    statusBar()->showMessage(text + QStringLiteral("  ·  statement took ") + Seconds(statementMilliseconds_));
}

void TForm1::ShowStatementStatus()
{
    if (!Child_DataModule.IBDatabase_Basic->Connected())
        return; // nothing ran: not connected
    const auto rows = static_cast<qulonglong>(Child_DataModule.RowsAffected());
    const QString changed = rows == 1 ? QStringLiteral("1 row changed") : QStringLiteral("%1 rows changed").arg(rows);
    statusBar()->showMessage(QStringLiteral("Statement executed and committed, ") + changed +
                             QStringLiteral("  ·  took ") + Seconds(statementMilliseconds_));
}
