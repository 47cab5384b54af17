/*
 * Shows run results as tabs, one grid to a result, and keeps pinned ones from one run to the next.
 * Show adds pages and DropUnpinned clears those without a pin; pages come and go through AddPage
 * and RemovePage. When no result is left, an empty page without result or pin takes the place, so
 * there is a grid to show. The running state and the grid filter are remembered and given to pages
 * added later.
 */
#include "ResultTabs.h"

#include <QMenu>
#include <QTabBar>
#include <QToolButton>

// A tab: a grid over one result (none: the empty tab) and its pin.
class TResultTabs::TPage : public QWidget {
public:
    TPage(std::unique_ptr<TRunResult> result, TDataSource* empty)
        : Grid(new gui::TDBGrid(this)), Result(std::move(result))
    {
        // The empty page's grid uses the shared source passed in, which the page does not own.
        Grid->SetDataSource(Result ? &Result->DataSource() : empty);
        Grid->setSelectionMode(QAbstractItemView::ExtendedSelection); // cells to copy
        Grid->setGeometry(rect());
    }
    ~TPage() override { Grid->SetDataSource(nullptr); } // before the result goes

    gui::TDBGrid* const Grid;
    std::unique_ptr<TRunResult> Result;
    QToolButton* Pin = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override { Grid->setGeometry(rect()); }
};

TResultTabs::TResultTabs(TDataSource* empty, QWidget* parent) : QTabWidget(parent), empty_(empty)
{
    setDocumentMode(true);
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, &TResultTabs::ShowTabMenu);
    // The current index is also reported when the last tab goes; there is no grid then, and no
    // signal is sent.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (gui::TDBGrid* grid = CurrentGrid())
            emit CurrentGridChanged(grid);
    });
    ShowEmptyWhenNone();
}

TResultTabs::~TResultTabs()
{
    blockSignals(true); // the window is going: its pages go without notice
}

TResultTabs::TPage* TResultTabs::Page(int index) const
{
    // The cast holds because AddPage is the one place here that adds tabs. For an index out of
    // range, such as -1, widget gives null, and callers test for that.
    return static_cast<TPage*>(widget(index));
}

gui::TDBGrid* TResultTabs::CurrentGrid() const
{
    TPage* page = Page(currentIndex());
    return page ? page->Grid : nullptr;
}

TRunResult* TResultTabs::Result(int index) const
{
    TPage* page = Page(index);
    return page ? page->Result.get() : nullptr;
}

TRunResult* TResultTabs::CurrentResult() const
{
    return Result(currentIndex());
}

// The empty page has no pin button and so counts as not pinned.
bool TResultTabs::Pinned(int index) const
{
    TPage* page = Page(index);
    return page && page->Pin && page->Pin->isChecked();
}

void TResultTabs::SetPinned(int index, bool pinned)
{
    if (TPage* page = Page(index); page && page->Pin)
        page->Pin->setChecked(pinned);
}

void TResultTabs::DropUnpinned()
{
    // Runs from the last tab down, because removing a tab shifts the indexes of those after it.
    for (int index = count() - 1; index >= 0; --index)
        if (!Pinned(index))
            RemovePage(index);
    ShowEmptyWhenNone();
}

void TResultTabs::Show(std::vector<std::unique_ptr<TRunResult>> results)
{
    if (results.empty())
        return;
    // A lone tab without a result is the empty page, which makes room for the real ones.
    if (count() == 1 && !Result(0))
        RemovePage(0);
    for (std::unique_ptr<TRunResult>& result : results) {
        auto* page = new TPage(std::move(result), empty_);
        page->Pin = new QToolButton;
        page->Pin->setText(QStringLiteral("Pin"));
        page->Pin->setCheckable(true);
        page->Pin->setAutoRaise(true);
        page->Pin->setToolTip(QStringLiteral("Pinned, the next run keeps this result"));
        connect(page->Pin, &QToolButton::toggled, page->Pin, [pin = page->Pin](bool pinned) {
            pin->setText(pinned ? QStringLiteral("Pinned") : QStringLiteral("Pin"));
        });
        AddPage(page);
    }
    // The last result of the run comes to the front.
    setCurrentIndex(count() - 1);
}

void TResultTabs::CloseResult(int index)
{
    if (!Result(index))
        return;
    RemovePage(index);
    ShowEmptyWhenNone();
}

void TResultTabs::AddPage(TPage* page)
{
    if (gridFilter_)
        page->Grid->installEventFilter(gridFilter_);
    // A page added during a run starts out paused like the others.
    page->Grid->GridModel().SetFetchingPaused(running_);
    connect(&page->Grid->GridModel(), &QAbstractItemModel::rowsInserted, this, [this, page] {
        // Rows that arrive in a tab in the background are not reported.
        if (currentWidget() == page)
            emit RowsRead();
    });
    const int index = addTab(page, page->Result ? page->Result->Title() : QStringLiteral("Result"));
    if (page->Pin)
        tabBar()->setTabButton(index, QTabBar::RightSide, page->Pin);
}

void TResultTabs::RemovePage(int index)
{
    TPage* page = Page(index);
    removeTab(index);
    // removeTab takes the page out of the tabs but does not delete it; deleting it frees its grid
    // and its result.
    delete page;
}

void TResultTabs::ShowEmptyWhenNone()
{
    if (count() == 0)
        AddPage(new TPage(nullptr, empty_));
}

// During a run the tabs cannot be switched or closed by mouse, and the grids fetch no further rows
// until it is called with false.
void TResultTabs::SetRunning(bool running)
{
    running_ = running;
    tabBar()->setEnabled(!running);
    for (int index = 0; index < count(); ++index)
        Page(index)->Grid->GridModel().SetFetchingPaused(running);
}

void TResultTabs::SetGridEventFilter(QObject* filter)
{
    // Kept for pages still to come; the loop serves those already open.
    gridFilter_ = filter;
    for (int index = 0; index < count(); ++index)
        Page(index)->Grid->installEventFilter(filter);
}

void TResultTabs::ShowTabMenu(const QPoint& point)
{
    const int index = tabBar()->tabAt(point);
    // A click beside the tabs gives index -1, and the empty page has no result; neither gets a
    // menu.
    if (!Result(index))
        return;
    QMenu menu(this);
    QAction* pin = menu.addAction(Pinned(index) ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    QAction* close = menu.addAction(QStringLiteral("Close"));
    QAction* chosen = menu.exec(tabBar()->mapToGlobal(point));
    // A dismissed menu returns null, which matches neither action, so nothing changes.
    if (chosen == pin)
        SetPinned(index, !Pinned(index));
    else if (chosen == close)
        CloseResult(index);
}
