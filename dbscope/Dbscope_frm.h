#pragma once
// Dbscope's window: a tree of the aliases of the alias file and the tables of
// their databases, and a page with the chosen table in a grid (read-only and
// sorted by title clicks, or editable through the table component), a view
// of one field, a navigator, and the store of column widths per alias and
// table in the program's own INI file.

#include "AliasCommands.h"
#include "AliasTree.h"
#include "BackgroundExport.h"
#include "BackgroundReopen.h"
#include "Child_Datamodule.h"
#include "DataPage.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DBRichEdit.h"
#include "FilterBar.h"
#include "LayoutStore.h"
#include "Memo.h"
#include "RowCounter.h"
#include "RowCountStatus.h"
#include "SessionOwner.h"
#include "SelectBuilder.h"
#include "StructurePages.h"
#include "TableFilter.h"
#include "ktINI_File.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <exception>
#include <memory>
#include <string>

class TGridPlace;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // The session must outlive the window. Creating the window reads the
    // command line and the INI file, then runs FormCreate.
    explicit TForm1(TChild_DataModule& session, QWidget* parent = nullptr);
    ~TForm1() override;

    // The settings of the window's INI component, also used to answer the
    // help request of a run without a display.
    static void ConfigureIniFile(TktINI_File& ini);

    // --- event handlers
    void FormCreate();
    void TreeView1Change(QTreeWidgetItem* Node);
    void Allow_Edits_CheckBoxClick();
    void Refresh_UIButtonClick();
    void DBGrid1TitleClick(int Column);
    void DBGrid1CellClick(int Column);
    void DBNavigator1Click(gui::TNavigateBtn Button);
    void Save_Column_Widths_UIButtonClick();
    void Use_Widths_UICheckBoxClick();
    // The tree's "Add Database…": the dialog, then the new alias's node.
    void AddDatabaseClick();

    // --- operations
    // Connects; false, and the status line says why, when it could not.
    bool SelectAlias(const std::string& Alias);
    void OpenTableForEdit(const std::string& Table);
    void OpenTableQuery(const std::string& Table);
    void ApplyColumnWidths();
    // Reopens the shown table with the filter bar's condition, its sort kept.
    // The rows are read on a worker thread: the window goes on meanwhile
    // (an empty grid and "Filtering…" when it takes a while), and the next
    // filter, another table or closing cancels it.
    void ApplyFilter();
    bool FilterRunning() const { return FilterReopen->Running(); }
    // Puts the grid's selected cells on the clipboard, tab-separated; the
    // titles come first when whole columns are selected.
    void CopySelectedCells();
    // Asks for a file and writes all rows of the table (filter and sort as
    // shown) to it: CSV, or tab-separated for a .txt or .tsv name.
    void ExportClick();
    // The same to a named file, in the background with a progress dialog
    // that can cancel it; the file is saved only when all rows were written.
    void ExportTo(const std::string& FileName);
    bool ExportRunning() const { return Exporter->Running(); }
    // Counts the table's rows with the filter in the background (F6); while
    // a count runs, cancels it.
    void CountRowsClick();

    // --- components
    TAliasTree* AliasTree;
    // "Edit Database…" and "Remove Database" in the tree's popup menu.
    gui::TAliasCommands* AliasCommands;
    QTreeWidget* TreeView1;
    QSplitter* Splitter1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    gui::TMemo* Memo1;
    QSplitter* Splitter2;
    gui::TDBGrid* DBGrid1;
    gui::TDBRichEdit* DBRichEdit1;
    QWidget* Panel1;
    gui::TDBNavigator* DBNavigator1;
    QCheckBox* Allow_Edits_CheckBox;
    QPushButton* Refresh_UIButton;
    QPushButton* Save_Column_Widths_UIButton;
    QCheckBox* Use_Widths_UICheckBox;
    QPushButton* Export_UIButton;
    // The grid's popup menu.
    QMenu* GridPopupMenu;
    QAction* Export1;
    // The filter bar above the grid; the filter applies after a short pause in typing.
    TFilterBar* FilterBar;
    QComboBox* FilterColumn_ComboBox;
    QLineEdit* Filter_Edit;
    QTimer* FilterTimer;
    TBackgroundReopen* FilterReopen;
    TBackgroundExport* Exporter;
    // Says which alias could not be opened, and why; and what the filter could not use.
    QStatusBar* StatusBar1;
    QMenu* PopupMenu1;
    QAction* Copy1;
    QAction* PopupMenu_DatabasePath;
    std::unique_ptr<TktINI_File> ktINI_File1;
    std::unique_ptr<TLayoutStore> LayoutStore;
    // In the status line: the rows read, and the full count on request.
    TRowCountStatus* RowCountStatus;
    // The Structure and DDL tabs beside Data.
    TStructurePages* StructurePages;
    QLabel* RowCount_Label;
    QToolButton* CountRows_Button;
    TRowCounter* RowCounter1;
    QMenuBar* MenuBar1;
    // Every reopening, alias change and close goes through it: the jobs on the connection stop first.
    std::unique_ptr<gui::TSessionOwner> Owner;

    // --- window state
    std::string CurrentTable;
    // A view opens in query mode only (Allow Edits is disabled on it).
    bool CurrentIsView = false;
    std::string SortSuffix;
    // The query mode's sort, for reopening with the filter: field (empty: none) and direction.
    std::string SortedField;
    bool SortedDescending = false;

protected:
    // Posts and commits a pending edit of the table first; when that fails the window stays open.
    void closeEvent(QCloseEvent* event) override;
    // Applies the restored tree width once the window has its size.
    void showEvent(QShowEvent* event) override;
    // The grid's Ctrl+C.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void CreateDataPage();
    // The menus, each command with its shortcut (Dbscope_menus.cpp).
    void CreateShortcuts();
    void ConnectEvents();
    void CreateIniFile();
    // Posts an edit of the table that was not posted yet and commits what
    // table mode posted, before a reopening, the connection or the window goes.
    void KeepTableEdits();
    // Refresh and the Allow Edits box, as a change of the owner: the other
    // mode (or the same again) with the sort, row and column kept where it can show them.
    void ReopenKeepingPlace(const TGridPlace& place);
    // The query mode's rows in the field's order.
    void SortQueryBy(const std::string& field, bool descending);
    // Binds the grid, the navigator and the field view to one data source.
    void BindDataControls(TDataSource* DataSource);
    // The tree's choice shown: an alias's tables, or a table's page.
    void ShowNode(QTreeWidgetItem* Node);
    // The section of the column widths: alias "." table.
    std::string WidthSection() const;
    // The chooser's columns from the open data set, when not known yet.
    void FillFilterColumns();
    // Colour and arrow on the sorted column's title after a reopening.
    void ShowSortMark();
    // Reopenings with the filter (on the worker thread: only the data module is used).
    void ReopenTableFiltered(const TTableFilter& filter);
    void ReopenQueryFiltered(const TTableFilter& filter, const std::string& select);
    // Back on the window's thread, the grid bound again: why the filter could not be used, if it could not.
    void FilterFinished(const QString& text, std::exception_ptr error, bool stopped);
    // The select of the shown rows: the current table, the filter and the sort.
    TSelectBuilder ShownSelect() const;


    TChild_DataModule& Child_DataModule;
};
