/*
 * Presents a catalogue relation as four read-only tables and a text pane for the source of the
 * selected trigger. For each table a function turns the relation into rows of strings, and Fill
 * puts them into the widget by position, so the order of the strings must match the titles given
 * in the constructor. Trigger sources are kept apart in FTriggerSources, in the order of the
 * trigger rows, and are looked up by row number when the selection changes.
 */
#include "StructureView.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using TRows = std::vector<QStringList>;

// A long condition or expression is cut at this width (its tooltip holds all).
constexpr int kWidestColumn = 420;

QString Text(const std::string& s) { return QString::fromStdString(s); }
QString YesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString NameList(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << Text(name);
    return list.join(QStringLiteral(", "));
}

QTableWidget* NewTable(const QStringList& titles)
{
    auto* table = new QTableWidget(0, static_cast<int>(titles.size()));
    table->setHorizontalHeaderLabels(titles);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels, so a font 15 pixels high gives rows of 21.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// A cell holds one line; a longer source shows whole in its tooltip.
QTableWidgetItem* OneLineItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text.simplified());
    if (item->text() != text)
        item->setToolTip(text);
    return item;
}

// Replaces the cells of a table and keeps its titles. A row may have fewer strings than the table
// has columns, as the CHECK rows do; its remaining cells stay empty.
void Fill(QTableWidget* table, const TRows& rows)
{
    table->clearContents();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            table->setItem(r, c, OneLineItem(rows[r][c]));
    // Columns are first fitted to their contents and then cut: one that needs 900 pixels gets 420,
    // one that needs 120 keeps 120.
    table->resizeColumnsToContents();
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, std::min(table->columnWidth(c), kWidestColumn));
}

// The layout makes the box the parent of `content`, so the box deletes it along with itself.
QWidget* Captioned(const QString& caption, QWidget* content)
{
    auto* box = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return box;
}

TRows ColumnRows(const TCatalogueRelation& r)
{
    TRows rows;
    for (const TCatalogueColumn& c : r.Columns) {
        // The result may be null, so both uses below test it first.
        const TCatalogueDomain* domain = r.FindDomain(c.Domain);
        // A column refuses NULL when either its own definition or its domain says so.
        bool notNull = c.NotNull || (domain && domain->NotNull);
        // The column's own default wins over the domain's. With an empty own default and a domain
        // that has "DEFAULT 0", the domain's text is taken; without a domain the cell stays empty.
        std::string defaultSource = !c.DefaultSource.empty() || !domain ? c.DefaultSource : domain->DefaultSource;
        rows.push_back({Text(c.Name), Text(c.Type.Text), Text(c.Domain), Text(c.Type.CharacterSet),
                        Text(c.Type.Collation), YesNo(notNull), Text(SourceBody(defaultSource, "DEFAULT")),
                        Text(c.ComputedSource), Text(c.Comment)});
    }
    return rows;
}

QString Rule(const std::string& rule) { return rule.empty() ? QString() : Text(rule); }

// Lists the keys first and then the checks, in one table. A check uses the third column for its
// condition, where a key names its columns.
TRows ConstraintRows(const TCatalogueRelation& r)
{
    TRows rows;
    for (const TCatalogueKey& k : r.Keys) {
        // A key that refers to table CUSTOMER by ID and REGION reads "CUSTOMER (ID, REGION)"; a
        // key without a referenced table leaves the cell empty.
        QString references =
            k.ReferencedTable.empty() ? QString() : Text(k.ReferencedTable) + " (" + NameList(k.ReferencedColumns) + ")";
        rows.push_back({Text(k.Name), Text(k.Kind), NameList(k.Columns), references, Rule(k.UpdateRule),
                        Rule(k.DeleteRule)});
    }
    for (const TCatalogueCheck& c : r.Checks)
        rows.push_back({Text(c.Name), QStringLiteral("CHECK"), Text(SourceBody(c.Source, "CHECK"))});
    return rows;
}

// An index on an expression shows that expression in place of the column list.
TRows IndexRows(const TCatalogueRelation& r)
{
    TRows rows;
    for (const TCatalogueIndex& x : r.Indices)
        rows.push_back({Text(x.Name), x.ExpressionSource.empty() ? NameList(x.Columns) : Text(x.ExpressionSource),
                        YesNo(x.Unique), YesNo(x.Descending), YesNo(x.Active), QString::number(x.Selectivity),
                        Text(x.Constraint)});
    return rows;
}

TRows TriggerRows(const TCatalogueRelation& r)
{
    TRows rows;
    for (const TCatalogueTrigger& t : r.Triggers)
        rows.push_back({Text(t.Name), Text(t.Event), QString::number(t.Position), YesNo(t.Active)});
    return rows;
}

} // namespace

// Builds the tables once; later calls to Show only change their rows. The widgets are made without
// a parent and get one when they are added to a splitter, box or layout.
TStructureView::TStructureView(QWidget* parent) : QWidget(parent)
{
    Columns = NewTable({"Column", "Type", "Domain", "Character set", "Collation", "Not null", "Default",
                        "Computed by", "Comment"});
    Constraints = NewTable({"Constraint", "Kind", "Columns or condition", "References", "On update", "On delete"});
    Indices = NewTable({"Index", "Columns or expression", "Unique", "Descending", "Active", "Selectivity",
                        "Constraint"});
    Triggers = NewTable({"Trigger", "Event", "Position", "Active"});
    TriggerSource = new QPlainTextEdit;
    TriggerSource->setReadOnly(true);
    TriggerSource->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* triggerPart = new QSplitter(Qt::Horizontal);
    triggerPart->addWidget(Triggers);
    triggerPart->addWidget(TriggerSource);
    auto* parts = new QSplitter(Qt::Vertical, this);
    parts->addWidget(Captioned(tr("Columns"), Columns));
    parts->addWidget(Captioned(tr("Keys and checks"), Constraints));
    parts->addWidget(Captioned(tr("Indices"), Indices));
    parts->addWidget(Captioned(tr("Triggers"), triggerPart));
    // The first part, the columns, has the larger stretch factor and so gains more when the view
    // grows.
    for (int part = 0; part < parts->count(); ++part)
        parts->setStretchFactor(part, part == 0 ? 5 : 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(parts);

    connect(Triggers, &QTableWidget::itemSelectionChanged, this, [this] { ShowSelectedTriggerSource(); });
}

void TStructureView::Show(const TCatalogueRelation& relation)
{
    Fill(Columns, ColumnRows(relation));
    Fill(Constraints, ConstraintRows(relation));
    Fill(Indices, IndexRows(relation));
    // The sources are replaced before the trigger table is filled, because changing its rows can
    // change the selection and so call ShowSelectedTriggerSource, which must find the new list.
    FTriggerSources.clear();
    for (const TCatalogueTrigger& t : relation.Triggers)
        FTriggerSources.push_back(t.Source);
    Fill(Triggers, TriggerRows(relation));
    // Comes last, to remove any source that a selection change during the filling has put there.
    TriggerSource->clear();
}

void TStructureView::Clear()
{
    // An empty relation takes the same path as a real one, so the rows, the kept sources and the
    // text pane are all emptied together.
    Show(TCatalogueRelation{});
}

void TStructureView::ShowSelectedTriggerSource()
{
    // currentRow() is -1 when no cell is current. The upper bound covers a signal that comes while
    // the table and the source list differ in length; in both cases the pane is emptied.
    int row = Triggers->currentRow();
    bool known = row >= 0 && row < static_cast<int>(FTriggerSources.size());
    TriggerSource->setPlainText(known ? Text(FTriggerSources[row]) : QString());
}
