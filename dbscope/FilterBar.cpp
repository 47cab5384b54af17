/*
 * Turns typing and column choice into one delayed signal and builds the filter from what the bar
 * shows. A change starts the Pause timer, whose end emits Changed; the receiver then asks
 * CurrentFilter. ResetFor empties the bar for another table, after which FillColumns can load that
 * table's columns.
 */
#include "FilterBar.h"

#include "DataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// The pause in typing after which the filter applies.
constexpr int FilterPauseMs = 300;

} // namespace

TFilterBar::TFilterBar(QWidget* parent)
    : QWidget(parent), Column(new QComboBox(this)), Text(new QLineEdit(this)), Pause(new QTimer(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);
    Column->addItem(QStringLiteral("all columns"));
    Column->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Text->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    Text->setClearButtonEnabled(true);
    layout->addWidget(Column);
    layout->addWidget(Text, 1);
    Pause->setSingleShot(true);
    Pause->setInterval(FilterPauseMs);
    // Each change restarts the pause: letters typed 100 ms apart give one Changed, 300 ms after
    // the last. The overload without arguments is chosen because start(int) would take the combo
    // box's index as the interval.
    connect(Text, &QLineEdit::textChanged, Pause, qOverload<>(&QTimer::start));
    connect(Column, &QComboBox::currentIndexChanged, Pause, qOverload<>(&QTimer::start));
    connect(Pause, &QTimer::timeout, this, &TFilterBar::Changed);
}

TTableFilter TFilterBar::CurrentFilter() const
{
    const std::string column = Column->currentIndex() > 0 ? Column->currentText().toStdString() : "";
    return BuildTableFilter(FColumns, column, Text->text().toStdString());
}

void TFilterBar::ResetFor(const std::string& section)
{
    // The same table opened again keeps its filter.
    if (section == FSection)
        return;
    FSection = section;
    FColumns.clear();
    // Without the blockers, emptying the bar would start the pause and report a filter change; the
    // stop below drops one still pending from the previous table.
    const QSignalBlocker quietText(Text);
    const QSignalBlocker quietColumns(Column);
    Text->clear();
    while (Column->count() > 1)
        Column->removeItem(1);
    Column->setCurrentIndex(0);
    Pause->stop();
}

void TFilterBar::FillColumns(const TDataSet& dataSet)
{
    if (!FColumns.empty() || !dataSet.Active())
        return;
    const QSignalBlocker quiet(Column);
    for (int index = 0; index < dataSet.FieldCount(); ++index) {
        const TField& field = dataSet.Fields(index);
        if (!Filterable(field.DataType()))
            continue;
        FColumns.push_back(TFilterColumn{field.FieldName(), field.DataType(), field.Size(), field.RawText()});
        Column->addItem(QString::fromStdString(field.FieldName()));
    }
}

void TFilterBar::Focus()
{
    Text->setFocus(Qt::ShortcutFocusReason);
    Text->selectAll();
}
