/*
 * Builds the page's widgets and lays them out from top to bottom: filter bar, splitter with grid
 * and field view, button panel. The constructor creates the widgets in its initializer list and
 * then calls one set-up method per area. No signals are connected here; the widgets are public
 * members for the owner to connect.
 */
#include "DataPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

// Members are initialized in the order of their declaration, so Splitter2, DBGrid1, GridPopupMenu
// and Panel1 must stay declared before the widgets that take them as parent.
TDataPage::TDataPage()
    : FilterBar(new TFilterBar(this)), Splitter2(new QSplitter(Qt::Vertical, this)),
      DBGrid1(new gui::TDBGrid(Splitter2)), GridPopupMenu(new QMenu(DBGrid1)),
      Export1(GridPopupMenu->addAction(QStringLiteral("Export..."))), DBRichEdit1(new gui::TDBRichEdit(Splitter2)),
      Panel1(new QWidget(this)), DBNavigator1(new gui::TDBNavigator(Panel1)),
      Allow_Edits_CheckBox(new QCheckBox(QStringLiteral("Allow Edits"), Panel1)),
      Refresh_UIButton(new QPushButton(QStringLiteral("Refresh"), Panel1)),
      Save_Column_Widths_UIButton(new QPushButton(QStringLiteral("Save Column Widths"), Panel1)),
      Use_Widths_UICheckBox(new QCheckBox(QStringLiteral("Use Column Widths"), Panel1)),
      Export_UIButton(new QPushButton(QStringLiteral("Export..."), Panel1))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FilterBar);
    SetUpGrid();
    SetUpFieldView();
    Splitter2->setHandleWidth(2);
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(DBGrid1);
    Splitter2->addWidget(DBRichEdit1);
    // Extra height goes to the grid, while the field view keeps its own.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    // The grid starts with 558 - 41 - 89 = 428 and the field view with 89; the 41 is the panel's
    // fixed height.
    Splitter2->setSizes({558 - 41 - 89, 89});
    layout->addWidget(Splitter2, 1);
    SetUpPanel();
    layout->addWidget(Panel1);
}

void TDataPage::SetUpGrid()
{
    // Stored widths apply as they are, down to 0, which hides a column.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(0);
    // Cells, rows and columns are selected for copying.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The grid only emits a signal for a right click; whoever connects it must show the menu.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TDataPage::SetUpFieldView()
{
    QFont courier(QStringLiteral("Courier New"), 10);
    // Where Courier New is missing, the hint asks for another typewriter font.
    courier.setStyleHint(QFont::TypeWriter);
    DBRichEdit1->setFont(courier);
    DBRichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    DBRichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TDataPage::SetUpPanel()
{
    Panel1->setFixedHeight(41);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    Use_Widths_UICheckBox->setChecked(true);
    Allow_Edits_CheckBox->setToolTip(QStringLiteral("Edit the table's rows; what you post is committed"));
    Refresh_UIButton->setToolTip(QStringLiteral("Read the rows again (F5)"));
    Export_UIButton->setToolTip(QStringLiteral("Write the shown rows to a CSV or tab-separated file"));
    for (QWidget* control : std::initializer_list<QWidget*>{DBNavigator1, Allow_Edits_CheckBox, Refresh_UIButton,
                                                            Save_Column_Widths_UIButton, Use_Widths_UICheckBox,
                                                            Export_UIButton})
        layout->addWidget(control);
    // Takes up the spare width, so the controls stay together on the left.
    layout->addStretch(1);
}
