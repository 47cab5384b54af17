#pragma once
// Sqlbench's Plan view, docked below the grid: the statistics of the last
// run, a Plan button (Ctrl+P) that shows the plan of the text without
// running it, and the plans of the statements that ran or were planned.

#include "RunStatistics.h"

#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <vector>

class TPlanView : public QDockWidget {
    Q_OBJECT

public:
    explicit TPlanView(QWidget* parent = nullptr);

    void ShowPlans(const std::vector<TStatementPlan>& plans);
    void ShowStatistics(qint64 milliseconds, std::uint64_t rowsFetched, const std::optional<TDatabaseCounters>& counters);
    // No plans and no figures: nothing ran.
    void Clear();

    QLabel* Statistics_UILabel;
    QPushButton* Plan_UIButton;
    QPlainTextEdit* Plan_UIMemo;
};

// The plans as the view shows them: a single statement's plan alone, several
// each under its number and first line.
QString PlanText(const std::vector<TStatementPlan>& plans);
// "0.012 s".
QString SecondsText(qint64 milliseconds);
// "Elapsed 0.012 s · 3 rows fetched · Reads 0 · Writes 0 · Fetches 45 · Marks 0".
QString StatisticsText(qint64 milliseconds, std::uint64_t rowsFetched, const std::optional<TDatabaseCounters>& counters);
