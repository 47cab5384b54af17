/*
 * Runs the browser window: a tree of aliases and tables on the left, pages with the chosen table's
 * rows and structure on the right. A change of the tree's selection leads to ShowNode, which
 * connects, sets CurrentTable and opens the rows, as an editable table or as a query depending on
 * the Allow Edits box. Work that commits or reopens goes through Owner->Change, and unstored cell
 * text is stored first where leaving the table could lose it. A running background reopening holds
 * the data set away from the grid, so methods that need the grid's columns stop it first.
 */
#include "Dbscope_frm.h"

#include "AddDatabaseDialog.h"
#include "AliasFile.h"
#include "AliasNames.h"
#include "Catalogue.h"
#include "CellsCopy.h"
#include "ErrorBox.h"
#include "TableEdits.h"
#include "ktDialogs.h"
#include "ktSuite.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QColor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TForm1::TForm1(TChild_DataModule& session, QWidget* parent) : QWidget(parent), Child_DataModule(session)
{
    // The order matters: ConnectEvents uses the controls made here, and LayoutStore, made by
    // CreateIniFile, must exist before an event handler or RestoreGeometry uses it.
    CreateComponents();
    CreateIniFile();
    ConnectEvents();
    FormCreate();
    // Comes after CreateComponents has set the default size, so that a stored geometry can replace
    // it.
    LayoutStore->RestoreGeometry(*this);
}

TForm1::~TForm1()
{
    // Both jobs end while the controls and the session still exist, because their completions use
    // the data source and the status bar.
    FilterReopen->Stop();
    Exporter->Stop();
    // The controls are destroyed after this body: the tree must not reach a
    // half-destroyed window with its events and signals.
    delete AliasTree;
    DBGrid1->removeEventFilter(this);
    TreeView1->disconnect(this);
}

// ------------------------------------------------------------------ components

void TForm1::CreateComponents()
{
    setWindowTitle(QStringLiteral("View Firebird Tables"));
    resize(926, 558);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(2);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    AliasTree = new TAliasTree(Splitter1, [this](const std::string& alias) {
        return Child_DataModule.GetDatabasePath(alias);
    });
    TreeView1 = AliasTree->Tree;
    PopupMenu1 = AliasTree->PopupMenu;
    Copy1 = AliasTree->CopyNode;
    PopupMenu_DatabasePath = AliasTree->CopyDatabasePath;
    AliasCommands = new gui::TAliasCommands(this, [this] { return AliasTree->ChosenAlias(); });
    PopupMenu1->addActions({AliasCommands->EditDatabase, AliasCommands->RemoveDatabase});
    PageControl1 = new QTabWidget(Splitter1);
    // Sets DBGrid1, which the row count status below dereferences, so this call cannot move
    // further down.
    CreateDataPage();
    StructurePages = new TStructurePages(*PageControl1);
    RowCountStatus = new TRowCountStatus(*StatusBar1, *DBGrid1);
    RowCount_Label = RowCountStatus->Label;
    CountRows_Button = RowCountStatus->Button;
    RowCounter1 = RowCountStatus->Counter;
    Owner = std::make_unique<gui::TSessionOwner>(Child_DataModule, this);
    Owner->AddJob([this] { FilterReopen->Stop(); });
    Owner->AddJob([this] { Exporter->Stop(); });
    TabSheet2 = new QWidget;
    Memo1 = new gui::TMemo(TabSheet2);
    // This tab stays hidden; its memo serves as the list of alias names that FormCreate hands to
    // the tree.
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);

    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The first start's size: wider than 926 where the fonts need it, so the tree keeps its width.
    constexpr int treeWidth = TLayoutStore::FirstTreeWidth;
    // If the tree were 200 wide and the pages needed 800, the handle's 2 would make 1002, and the
    // window would take 1002 instead of 926.
    resize(std::max(width(), treeWidth + Splitter1->handleWidth() + PageControl1->minimumSizeHint().width()), height());
    Splitter1->setSizes({treeWidth, width() - treeWidth});
}

void TForm1::CreateDataPage()
{
    // The page has no parent until addTab below gives it to the page control. The form's own
    // pointers are only shortcuts to its widgets.
    auto* page = new TDataPage;
    TabSheet1 = page;
    FilterBar = page->FilterBar;
    FilterColumn_ComboBox = FilterBar->Column;
    Filter_Edit = FilterBar->Text;
    FilterTimer = FilterBar->Pause;
    Splitter2 = page->Splitter2;
    DBGrid1 = page->DBGrid1;
    GridPopupMenu = page->GridPopupMenu;
    Export1 = page->Export1;
    DBRichEdit1 = page->DBRichEdit1;
    Panel1 = page->Panel1;
    DBNavigator1 = page->DBNavigator1;
    Allow_Edits_CheckBox = page->Allow_Edits_CheckBox;
    Refresh_UIButton = page->Refresh_UIButton;
    Save_Column_Widths_UIButton = page->Save_Column_Widths_UIButton;
    Use_Widths_UICheckBox = page->Use_Widths_UICheckBox;
    Export_UIButton = page->Export_UIButton;
    PageControl1->addTab(TabSheet1, QStringLiteral("Data"));
    FilterReopen = new TBackgroundReopen(this);
    Exporter = new TBackgroundExport(*this, [this](const QString& text) { StatusBar1->showMessage(text); });
}

// The browser's own INI file: the program's name with ".ini" in its folder,
// or the file named by /ini; /? or any other option shows the help.
void TForm1::ConfigureIniFile(TktINI_File& ini)
{
    ini.SetOpenOnLoad(true);
    ini.SetAutoOpenDialog(false);
    ini.SetMakeBackup(false);
    ini.SetCmdLineParms("/ini");
}

void TForm1::CreateIniFile()
{
    ktINI_File1 = std::make_unique<TktINI_File>();
    ConfigureIniFile(*ktINI_File1);
    ktSuite::UsePerUserFile(*ktINI_File1, true);
    // A file that cannot be read is reported; the window still opens.
    gui::Guarded([this] { ktINI_File1->Loaded(); })();
    // Made even when reading the file failed, since later code uses LayoutStore without a check.
    LayoutStore = std::make_unique<TLayoutStore>(*ktINI_File1);
}

void TForm1::ConnectEvents()
{
    using gui::Guarded;
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            Guarded([this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); }));
    DBGrid1->installEventFilter(this);

    connect(AliasTree->AddDatabase, &QAction::triggered, this, Guarded([this] { AddDatabaseClick(); }));
    // After a removal newName is empty, which ReplaceAlias takes as the order to remove the node.
    connect(AliasCommands, &gui::TAliasCommands::AliasChanged, this, [this](const QString& oldName, const QString& newName) {
        Memo1->SetLines(gui::ReadAliasNames());
        AliasTree->ReplaceAlias(oldName.toStdString(), newName.toStdString());
    });
    connect(DBGrid1, &gui::TDBGrid::TitleClick, this, Guarded([this](int column) { DBGrid1TitleClick(column); }));
    connect(DBGrid1, &gui::TDBGrid::CellClick, this, Guarded([this](int column) { DBGrid1CellClick(column); }));
    // Cancel throws away the text of the open cell editor and lets the action go on. Any other
    // button stores that text first and answers with whether this worked.
    DBNavigator1->SetBeforeAction([this](gui::TNavigateBtn button) {
        if (button != gui::TNavigateBtn::nbCancel)
            return DBGrid1->StoreEditor();
        DBGrid1->DiscardEditor();
        return true;
    });
    connect(DBNavigator1, &gui::TDBNavigator::Click, this,
            Guarded([this](gui::TNavigateBtn button) { DBNavigator1Click(button); }));
    // The signal arrives when the box has already changed, so a refusal must turn it back. The
    // flag `reopening` tells whether the work got past the commit; until then the old mode still
    // holds and the box has to show it.
    connect(Allow_Edits_CheckBox, &QCheckBox::toggled, this, Guarded([this](bool checked) {
        // The box stays as it was while the table keeps an edit it could not store.
        const auto stay = [this, checked] {
            // Without the blocker, turning the box back would emit toggled and run this handler
            // again.
            const QSignalBlocker quiet(Allow_Edits_CheckBox);
            Allow_Edits_CheckBox->setChecked(!checked);
        };
        bool reopening = false;
        try {
            Owner->Change({}, [&] {
                if (!DBGrid1->StoreEditor())
                    return;
                // Taken before the commit, which closes the table.
                const TGridPlace place(*DBGrid1);
                KeepTableEdits();
                // Set only after the commit: if that throws, the box goes back. An error from the
                // reopening itself leaves the box in its new state.
                reopening = true;
                ReopenKeepingPlace(place);
            });
        } catch (...) {
            if (!reopening)
                stay();
            throw;
        }
        // Reached without an exception when the editor kept its text or the work was not run.
        if (!reopening)
            stay();
    }));
    connect(Refresh_UIButton, &QPushButton::clicked, this, Guarded([this] { Refresh_UIButtonClick(); }));
    connect(Save_Column_Widths_UIButton, &QPushButton::clicked, this,
            Guarded([this] { Save_Column_Widths_UIButtonClick(); }));
    connect(Use_Widths_UICheckBox, &QCheckBox::toggled, this, Guarded([this] { Use_Widths_UICheckBoxClick(); }));
    connect(FilterBar, &TFilterBar::Changed, this, Guarded([this] { ApplyFilter(); }));
    // A scroll area reports this point in the coordinates of its viewport, so the viewport has to
    // map it.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { GridPopupMenu->popup(DBGrid1->viewport()->mapToGlobal(point)); });
    connect(Export1, &QAction::triggered, this, Guarded([this] { ExportClick(); }));
    connect(Export_UIButton, &QPushButton::clicked, this, Guarded([this] { ExportClick(); }));
    CreateShortcuts();
    connect(CountRows_Button, &QToolButton::clicked, this, Guarded([this] { CountRowsClick(); }));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the key from the grid, whose own copy would otherwise follow and could
    // replace the clipboard's text.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        gui::Guarded([this] { CopySelectedCells(); })();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the tree

void TForm1::FormCreate()
{
    Memo1->SetLines(gui::ReadAliasNames());
    AliasTree->SetAliases(Memo1->Lines(), gui::AliasFileForWriting());
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
}

void TForm1::TreeView1Change(QTreeWidgetItem* Node)
{
    Owner->Change({}, [this, Node] { ShowNode(Node); });
}

void TForm1::ShowNode(QTreeWidgetItem* Node)
{
    // Work for the structure pages ends before the connection or the chosen table can change.
    StructurePages->Stop();
    // With no node, or with cell text that cannot be stored, CurrentTable and the shown rows stay
    // as they were.
    if (!Node || !DBGrid1->StoreEditor())
        return;
    if (NodeLevel(*Node) > 0)
        KeepTableEdits();
    switch (NodeLevel(*Node)) {
    case 1:
        // The tables and views are read only when the connection succeeded.
        if (SelectAlias(Caption(*Node)))
            AliasTree->AddTables(*Child_DataModule.ListTables(),
                                 TCatalogue(*Child_DataModule.IBDatabase_Basic).ViewNames());
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
        StructurePages->Hide();
        break;
    case 2:
        SelectAlias(Caption(*Node->parent()));
        CurrentTable = Caption(*Node);
        CurrentIsView = IsViewNode(*Node);
        // Disabling leaves the check mark as it is, so Allow_Edits_CheckBoxClick tests
        // CurrentIsView as well, and a view opens as a query even with the box checked.
        Allow_Edits_CheckBox->setEnabled(!CurrentIsView);
        // WidthSection is put together from the connected alias and CurrentTable, so both must be
        // set by now.
        FilterBar->ResetFor(WidthSection());
        Allow_Edits_CheckBoxClick();
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), true);
        StructurePages->Show(*Child_DataModule.IBDatabase_Basic, CurrentTable);
        LayoutStore->ApplyGridHeight(*Splitter2);
        break;
    default:
        break;
    }
}

void TForm1::AddDatabaseClick()
{
    const std::string alias = gui::ExecAddDatabaseDialog(this);
    // An empty name means that no database was added, and the tree stays as it is.
    if (alias.empty())
        return;
    Memo1->SetLines(gui::ReadAliasNames());
    AliasTree->AddAlias(alias);
}

bool TForm1::SelectAlias(const std::string& Alias)
{
    const bool connected = Owner->Connect(Alias);
    // Set after a success too, so the message of an earlier attempt does not remain.
    StatusBar1->showMessage(Owner->Problem());
    return connected;
}

// ------------------------------------------------------------------ the page

void TForm1::KeepTableEdits()
{
    CommitTableEdits(Child_DataModule);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    try {
        // Stays false when the editor cannot store its text or the work is not run, and the window
        // then remains open. A failed commit throws and ends in the catch below, which also keeps
        // the window open. The layout is saved only once the edits are committed.
        bool closing = false;
        Owner->Change({}, [&] {
            StructurePages->Stop();
            if (!DBGrid1->StoreEditor())
                return;
            KeepTableEdits();
            closing = true;
        });
        if (!closing) {
            event->ignore();
            return;
        }
        // A file that cannot be written is reported; the window still closes.
        gui::Guarded([this] { LayoutStore->SaveGeometry(*this, *Splitter1, *Splitter2); })();
        QWidget::closeEvent(event);
    } catch (...) {
        event->ignore();
        gui::ShowCurrentException();
    }
}

// Grid, navigator and field view must share one source, so that they follow the same current row.
void TForm1::BindDataControls(TDataSource* DataSource)
{
    DBGrid1->SetDataSource(DataSource);
    DBNavigator1->SetDataSource(DataSource);
    DBRichEdit1->SetDataSource(DataSource);
}

void TForm1::Allow_Edits_CheckBoxClick()
{
    // A running reopening has emptied its data source; ending it gives the data set back before
    // the controls are bound anew.
    FilterReopen->Stop();
    if (Allow_Edits_CheckBox->isChecked() && !CurrentIsView) {
        BindDataControls(Child_DataModule.Table_DataSource.get());
        OpenTableForEdit(CurrentTable);
    } else {
        BindDataControls(Child_DataModule.Query_DataSource.get());
        OpenTableQuery(CurrentTable);
    }
    FillFilterColumns();
    // Comes after the opening, because the widths apply to the columns the grid shows now.
    ApplyColumnWidths();
}

void TForm1::OpenTableForEdit(const std::string& Table)
{
    // The field shown so far belongs to the previous table and may not exist in the new one.
    DBRichEdit1->SetDataField("");
    TIBTable& table = *Child_DataModule.IBTable1;
    try {
        // The table is closed before the commit and before its name changes, and opened again with
        // the filter as the last step. An error in any step goes to the data module's handler, so
        // the caller carries on.
        table.Close();
        KeepTableEdits();
        table.SetTableName(Table);
        ReopenTableFiltered(FilterBar->CurrentFilter());
    } catch (const std::exception& error) {
        Child_DataModule.HandleDatabaseError(error.what(), &table);
    }
}

void TForm1::Refresh_UIButtonClick()
{
    Owner->Change({}, [this] { ReopenKeepingPlace(TGridPlace(*DBGrid1)); });
}

void TForm1::ReopenKeepingPlace(const TGridPlace& place)
{
    // The old mode is read from the grid's source and not from the box, because after a click on
    // the box its state is already the new one. Mode and order must be read before
    // Allow_Edits_CheckBoxClick binds the other source.
    const bool wasTableMode = DBGrid1->DataSource() == Child_DataModule.Table_DataSource.get();
    const std::string field = wasTableMode ? Child_DataModule.IBTable1->IndexFieldNames() : SortedField;
    const bool descending = !wasTableMode && SortedDescending;
    KeepTableEdits();
    Allow_Edits_CheckBoxClick();
    // Carries the order over to the new mode. A query sorted ascending by NAME becomes a table
    // with NAME as its index field; sorted descending, it has no counterpart there, and the order
    // is not set.
    if (!field.empty()) {
        // The table's order is ascending only.
        if (!Allow_Edits_CheckBox->isChecked())
            SortQueryBy(field, descending);
        else if (!descending)
            Child_DataModule.IBTable1->SetIndexFieldNames(field);
        ShowSortMark();
        ApplyColumnWidths();
    }
    // Must come last, since setting the order above can move the rows.
    place.Restore(*DBGrid1);
}

void TForm1::DBGrid1CellClick(int Column)
{
    DBRichEdit1->SetDataField(DBGrid1->ColumnFieldName(Column).toStdString());
}

void TForm1::DBNavigator1Click(gui::TNavigateBtn Button)
{
    if (Button == gui::TNavigateBtn::nbPost) {
        // The commit closes the table, so the place is taken before it, the table is opened again
        // and the place restored.
        Owner->Change({}, [this] {
            const TGridPlace place(*DBGrid1);
            if (Child_DataModule.IBTransaction_Basic->InTransaction())
                Child_DataModule.IBTransaction_Basic->Commit();
            Child_DataModule.IBTable1->Open();
            place.Restore(*DBGrid1);
        });
    }
    ApplyColumnWidths();
}

// ------------------------------------------------------------------ column widths

std::string TForm1::WidthSection() const
{
    // For the alias SALES and the table ORDERS this gives "SALES.ORDERS", so tables of the same
    // name in two databases keep separate widths.
    return Child_DataModule.DatabaseAlias() + "." + CurrentTable;
}

void TForm1::Save_Column_Widths_UIButtonClick()
{
    // During a reopening the grid has no data set and so no columns to save; ending it brings them
    // back.
    FilterReopen->Stop();
    // With no columns shown there is no section of this table to write.
    if (DBGrid1->ColumnCount() == 0)
        return;
    LayoutStore->SaveColumnWidths(*DBGrid1, WidthSection());
}

void TForm1::ApplyColumnWidths()
{
    if (Use_Widths_UICheckBox->isChecked())
        LayoutStore->ApplyColumnWidths(*DBGrid1, WidthSection());
}

void TForm1::Use_Widths_UICheckBoxClick()
{
    // Unchecking the box changes nothing at once: the columns keep their present widths.
    ApplyColumnWidths();
}

// ------------------------------------------------------------------ copy

void TForm1::CopySelectedCells()
{
    const QString text = gui::SelectedCellsText(*DBGrid1);
    // With nothing to copy, the clipboard keeps what it held.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// ------------------------------------------------------------------ export

void TForm1::ExportClick()
{
    FilterReopen->Stop();
    // The editor is asked last, so its text is stored only when there is a table to export.
    if (CurrentTable.empty() || !DBGrid1->DataSource() || !DBGrid1->StoreEditor())
        return;
    const std::optional<std::string> fileName = ktDialogs().SaveFileDialog(
        {"Export", "CSV files (*.csv)|*.csv|Tab-separated text (*.txt;*.tsv)|*.txt;*.tsv|All files (*.*)|*.*", "",
         CurrentTable + ".csv"});
    // No name comes back when the dialog was cancelled, and nothing is written.
    if (fileName)
        ExportTo(*fileName);
}

void TForm1::ExportTo(const std::string& FileName)
{
    // The filter's values travel apart from the SQL text, as its parameters, so both must come
    // from the same state of the filter bar.
    Exporter->Start(*Child_DataModule.IBDatabase_Basic, CurrentTable, ShownSelect().SelectSql(),
                    FilterBar->CurrentFilter().Values(), FileName);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Applied on showing and not in the constructor, where the splitter has not been laid out yet.
    LayoutStore->ApplyTreeWidth(*Splitter1);
}
