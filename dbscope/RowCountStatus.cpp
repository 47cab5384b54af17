/*
 * Shows in the status line how many rows the grid has read and, once counted, how many there are
 * in all. The counter's answers and a model reset go through Finished, which puts the button back
 * and then calls Show; inserted or removed rows call Show alone. Show builds the whole text anew
 * from the data set, the counter's state and FFullCount, so a change to one of them shows only
 * after another call to it.
 */
#include "RowCountStatus.h"

#include "CountText.h"
#include "DataSet.h"
#include "DBGrid.h"
#include "RowCounter.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

namespace {

const QString CountCaption = QStringLiteral("Count rows (F6)");

} // namespace

TRowCountStatus::TRowCountStatus(QStatusBar& statusBar, gui::TDBGrid& grid)
    : QObject(&statusBar), Label(new QLabel(&statusBar)), Button(new QToolButton(&statusBar)),
      Counter(new TRowCounter(this)), FStatusBar(statusBar), FGrid(grid)
{
    Button->setText(CountCaption);
    Button->setToolTip(QStringLiteral("Count the rows on the server (F6)"));
    statusBar.addPermanentWidget(Label);
    statusBar.addPermanentWidget(Button);
    connect(Counter, &TRowCounter::Counted, this, [this](qint64 rows) {
        FFullCount = rows;
        Finished({});
    });
    connect(Counter, &TRowCounter::Failed, this, [this](const QString& message) { Finished(message); });
    QAbstractItemModel* rows = grid.model();
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        // The total belongs to the result that was just replaced, so it is forgotten before
        // Finished builds the text again.
        Counter->Abandon();
        FFullCount = -1;
        Finished({});
    });
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rows, signal, this, [this] { Show(); });
}

void TRowCountStatus::Start(const std::string& location, const std::string& user, const std::string& sql,
                            const std::vector<TFieldValue>& params)
{
    // A count that cannot start fails at once, and the button reads as before.
    Button->setText(QStringLiteral("Cancel count (F6)"));
    // The caption is set before this call because Failed can be emitted inside it; set afterwards,
    // it would overwrite the one Finished had just put back.
    Counter->Start(location, user, sql, params);
    Show();
}

bool TRowCountStatus::Running() const
{
    return Counter->Running();
}

void TRowCountStatus::Cancel()
{
    Counter->Cancel();
}

void TRowCountStatus::Show()
{
    const TDataSet* dataSet = FGrid.GridModel().DataSet();
    if (!dataSet || !dataSet->Active()) {
        Label->clear();
        return;
    }
    const auto read = static_cast<std::uint64_t>(dataSet->RecordCount());
    QString text = gui::Plural(read, "row", "rows");
    if (!dataSet->AllFetched())
        text += QStringLiteral(" read, more to come");
    // A running count hides an earlier total. An empty result has the valid total 0, which is why
    // the test below is >= 0.
    if (Counter->Running())
        text += QStringLiteral("; counting...");
    else if (FFullCount >= 0)
        text += QStringLiteral("; %1 in all").arg(gui::CountText(static_cast<std::uint64_t>(FFullCount)));
    Label->setText(text);
}

void TRowCountStatus::Finished(const QString& problem)
{
    Button->setText(CountCaption);
    Button->setToolTip(QStringLiteral("Count the rows on the server (F6)"));
    // A count that succeeded and a model reset both pass an empty text. The message has no
    // timeout, so it stays until it is replaced or cleared.
    if (!problem.isEmpty())
        FStatusBar.showMessage(QStringLiteral("The rows were not counted: %1").arg(problem));
    Show();
}
