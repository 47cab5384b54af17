#pragma once
// The results of Sqlbench's runs, each in a tab of its own with its own grid.
// A run replaces the results that are not pinned; a pinned one stays until
// it is unpinned or closed. With no result, one empty tab shows the grid of
// the session's query.

#include "DBGrid.h"
#include "RunResult.h"

#include <QTabWidget>

#include <memory>
#include <vector>

class TResultTabs : public QTabWidget {
    Q_OBJECT

public:
    // `empty`: the data source the grid shows while there is no result.
    explicit TResultTabs(TDataSource* empty, QWidget* parent = nullptr);
    ~TResultTabs() override;

    // Drops every result that is not pinned.
    void DropUnpinned();
    // Adds a run's results after the others; the last one becomes current.
    void Show(std::vector<std::unique_ptr<TRunResult>> results);
    // Closes a result's tab, pinned or not.
    void CloseResult(int index);

    gui::TDBGrid* CurrentGrid() const;
    TRunResult* CurrentResult() const; // null: no result
    TRunResult* Result(int index) const;
    bool Pinned(int index) const;
    void SetPinned(int index, bool pinned);

    // While a run uses the connection on another thread, no grid reads more
    // rows and no tab is switched, pinned or closed.
    void SetRunning(bool running);
    // Every grid, present and to come, gets it as an event filter.
    void SetGridEventFilter(QObject* filter);

signals:
    void CurrentGridChanged(gui::TDBGrid* grid);
    // The current grid has read more rows.
    void RowsRead();

private:
    class TPage;
    TPage* Page(int index) const;
    void AddPage(TPage* page);
    void RemovePage(int index);
    void ShowEmptyWhenNone();
    void ShowTabMenu(const QPoint& point);

    TDataSource* empty_;
    QObject* gridFilter_ = nullptr;
    bool running_ = false;
};
