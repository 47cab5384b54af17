#pragma once
// The page of the chosen table: the filter bar, the grid with the view of
// one field below it, and the panel with the navigator and the buttons.

#include "DBGrid.h"
#include "DBNavigator.h"
#include "DBRichEdit.h"
#include "FilterBar.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QWidget>

class TDataPage : public QWidget {
public:
    TDataPage();

    TFilterBar* const FilterBar;
    QSplitter* const Splitter2;
    gui::TDBGrid* const DBGrid1;
    // The grid's popup menu.
    QMenu* const GridPopupMenu;
    QAction* const Export1;
    gui::TDBRichEdit* const DBRichEdit1;
    QWidget* const Panel1;
    gui::TDBNavigator* const DBNavigator1;
    QCheckBox* const Allow_Edits_CheckBox;
    QPushButton* const Refresh_UIButton;
    QPushButton* const Save_Column_Widths_UIButton;
    QCheckBox* const Use_Widths_UICheckBox;
    QPushButton* const Export_UIButton;

private:
    void SetUpGrid();
    void SetUpFieldView();
    void SetUpPanel();
};
