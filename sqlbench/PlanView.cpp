/*
 * Shows statement plans and the figures of a run in a dock, and builds the texts for both. The
 * widget itself keeps no data: ShowPlans and ShowStatistics pass their arguments to PlanText and
 * StatisticsText and put the result into the memo or the label. Those functions need no widget, so
 * the same texts can be had elsewhere.
 */
#include "PlanView.h"

#include "CountText.h"

#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kHeadingLength = 60;

// A problem comes before the plan, so a statement that failed to prepare is not reported as one
// that reads no table.
QString PlanOrReason(const TStatementPlan& plan)
{
    if (!plan.Problem.empty())
        return QStringLiteral("Not prepared: ") + QString::fromStdString(plan.Problem);
    if (plan.Plan.empty())
        return QStringLiteral("No plan: the statement reads no table");
    return QString::fromStdString(plan.Plan);
}

QString Heading(const TStatementPlan& plan)
{
    QString firstLine = QString::fromStdString(plan.Sql).section(QLatin1Char('\n'), 0, 0).trimmed();
    // A first line of 75 characters becomes its first 60 and an ellipsis; one of exactly 60 stays
    // whole.
    if (firstLine.size() > kHeadingLength)
        firstLine = firstLine.left(kHeadingLength) + QStringLiteral("…");
    return QStringLiteral("Statement %1: %2").arg(plan.Number).arg(firstLine);
}

// Brings its own separator in front, so StatisticsText can append the counters one after another.
QString Counter(const char* name, std::int64_t value)
{
    return QStringLiteral("  ·  ") + QLatin1String(name) + QLatin1Char(' ') +
           gui::CountText(static_cast<std::uint64_t>(value));
}

} // namespace

TPlanView::TPlanView(QWidget* parent) : QDockWidget(QStringLiteral("Plan"), parent)
{
    // QMainWindow finds a dock by its object name when it saves or restores a layout, so a new
    // name would lose the saved place.
    setObjectName(QStringLiteral("PlanView"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    Statistics_UILabel = new QLabel(body);
    Statistics_UILabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Statistics_UILabel->setToolTip(
        QStringLiteral("The last run: its time, the rows read from its result, and the database pages it read from "
                       "disk, wrote, fetched from the cache and changed"));
    // The stretch of 1 gives the label the spare width and keeps the button at the right.
    top->addWidget(Statistics_UILabel, 1);
    Plan_UIButton = new QPushButton(QStringLiteral("Plan"), body);
    Plan_UIButton->setFixedSize(75, 25);
    Plan_UIButton->setToolTip(QStringLiteral("Show the plan of the text, or the selection, without running it (Ctrl+P)"));
    top->addWidget(Plan_UIButton);
    layout->addLayout(top);
    Plan_UIMemo = new QPlainTextEdit(body);
    Plan_UIMemo->setReadOnly(true);
    Plan_UIMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont courier(QStringLiteral("Courier New"), 9);
    courier.setStyleHint(QFont::TypeWriter);
    Plan_UIMemo->setFont(courier);
    Plan_UIMemo->setPlaceholderText(QStringLiteral("The plan of each statement run, or of the text on Plan (Ctrl+P)"));
    layout->addWidget(Plan_UIMemo);
    setWidget(body);
}

void TPlanView::ShowPlans(const std::vector<TStatementPlan>& plans)
{
    Plan_UIMemo->setPlainText(PlanText(plans));
}

void TPlanView::ShowStatistics(qint64 milliseconds, std::uint64_t rowsFetched,
                               const std::optional<TDatabaseCounters>& counters)
{
    Statistics_UILabel->setText(StatisticsText(milliseconds, rowsFetched, counters));
}

void TPlanView::Clear()
{
    Plan_UIMemo->clear();
    Statistics_UILabel->clear();
}

// No plans give an empty text, and the memo then shows its placeholder. Several are parted by an
// empty line, in the order given.
QString PlanText(const std::vector<TStatementPlan>& plans)
{
    if (plans.size() == 1)
        return PlanOrReason(plans.front());
    QStringList parts;
    for (const TStatementPlan& plan : plans)
        parts << Heading(plan) + QLatin1Char('\n') + PlanOrReason(plan);
    return parts.join(QStringLiteral("\n\n"));
}

QString SecondsText(qint64 milliseconds)
{
    // Dividing by 1000.0 keeps the fraction: 12 gives "0.012 s" and 65250 gives "65.250 s", with
    // no step to minutes.
    return QString::number(milliseconds / 1000.0, 'f', 3) + QStringLiteral(" s");
}

QString StatisticsText(qint64 milliseconds, std::uint64_t rowsFetched, const std::optional<TDatabaseCounters>& counters)
{
    QString text = QStringLiteral("Elapsed ") + SecondsText(milliseconds) + QStringLiteral("  ·  ") +
                   gui::Plural(rowsFetched, "row fetched", "rows fetched");
    // Missing counters are said to be missing, so they cannot be taken for zeros.
    if (!counters)
        return text + QStringLiteral("  ·  page counters not read");
    return text + Counter("Reads", counters->Reads) + Counter("Writes", counters->Writes) +
           Counter("Fetches", counters->Fetches) + Counter("Marks", counters->Marks);
}
