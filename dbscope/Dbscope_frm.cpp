#include "Dbscope_frm.h"

#include "AliasNames.h"
#include "BackgroundReopen.h"
#include "CountText.h"
#include "DelimitedText.h"
#include "CellsCopy.h"
#include "ErrorBox.h"
#include "FbClient.h"
#include "Firebird_Location_DM.h"
#include "TableExporter.h"
#include "TreeHitTest.h"
#include "ktDialogs.h"
#include "ktSuite.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QColor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

const QColor AscendingTitleColor(0, 0, 255);
const QColor DescendingTitleColor(0, 128, 0);
// The pause in typing after which the filter applies.
constexpr int FilterPauseMs = 300;
const char* const GeometrySection = "Dbscope Window";

// 0 for the root, 1 for an alias, 2 for a table.
int NodeLevel(const QTreeWidgetItem& node)
{
    int level = 0;
    for (const QTreeWidgetItem* parent = node.parent(); parent; parent = parent->parent())
        ++level;
    return level;
}

std::string Caption(const QTreeWidgetItem& node)
{
    return node.text(0).toStdString();
}

void CopyToClipboard(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

// A press, release or double click of the right mouse button.
bool RightButtonEvent(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent&>(event).button() == Qt::RightButton;
    default:
        return false;
    }
}

// A table or field name as an SQL identifier.
std::string Quoted(const std::string& name)
{
    return fbclient::QuoteName(name);
}

} // namespace

TForm1::TForm1(TChild_DataModule& session, QWidget* parent) : QWidget(parent), Child_DataModule(session)
{
    CreateComponents();
    CreateIniFile();
    ConnectEvents();
    FormCreate();
    RestoreGeometry();
}

TForm1::~TForm1()
{
    FilterReopen->Stop();
    // The controls are destroyed after this body: the tree must not reach a
    // half-destroyed window with its events and signals.
    TreeView1->viewport()->removeEventFilter(this);
    TreeView1->removeEventFilter(this);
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
    RowCount_Label = new QLabel(StatusBar1);
    CountRows_Button = new QToolButton(StatusBar1);
    CountRows_Button->setText(QStringLiteral("Count rows (F6)"));
    StatusBar1->addPermanentWidget(RowCount_Label);
    StatusBar1->addPermanentWidget(CountRows_Button);
    RowCounter1 = new TRowCounter(this);
    layout->addWidget(StatusBar1);

    CreateTree();
    PageControl1 = new QTabWidget(Splitter1);
    CreateDataPage();
    TabSheet2 = new QWidget;
    Memo1 = new gui::TMemo(TabSheet2);
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);

    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({217, width() - 217});
}

void TForm1::CreateTree()
{
    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setMouseTracking(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The selection stays visible while the tree has no focus.
    QPalette palette = TreeView1->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(palette);

    PopupMenu1 = new QMenu(TreeView1);
    Copy1 = PopupMenu1->addAction(QStringLiteral("Copy Node Value"));
    PopupMenu_DatabasePath = PopupMenu1->addAction(QStringLiteral("Copy Database Path"));
}

void TForm1::CreateDataPage()
{
    TabSheet1 = new QWidget;
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CreateFilterBar();
    layout->addWidget(FilterBar);

    Splitter2 = new QSplitter(Qt::Vertical, TabSheet1);
    Splitter2->setHandleWidth(2);
    Splitter2->setChildrenCollapsible(false);
    DBGrid1 = new gui::TDBGrid(Splitter2);
    // Stored widths apply as they are, down to 0, which hides a column.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(0);
    // Cells, rows and columns are selected for copying.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    GridPopupMenu = new QMenu(DBGrid1);
    Export1 = GridPopupMenu->addAction(QStringLiteral("Export..."));
    DBRichEdit1 = new gui::TDBRichEdit(Splitter2);
    QFont courier(QStringLiteral("Courier New"), 10);
    courier.setStyleHint(QFont::TypeWriter);
    DBRichEdit1->setFont(courier);
    DBRichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    DBRichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Splitter2->addWidget(DBGrid1);
    Splitter2->addWidget(DBRichEdit1);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes({558 - 41 - 89, 89});
    layout->addWidget(Splitter2, 1);

    CreatePanel();
    layout->addWidget(Panel1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Data"));
}

void TForm1::CreatePanel()
{
    Panel1 = new QWidget(TabSheet1);
    Panel1->setFixedHeight(41);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    DBNavigator1 = new gui::TDBNavigator(Panel1);
    Allow_Edits_CheckBox = new QCheckBox(QStringLiteral("Allow Edits"), Panel1);
    Refresh_UIButton = new QPushButton(QStringLiteral("Refresh"), Panel1);
    Save_Column_Widths_UIButton = new QPushButton(QStringLiteral("Save Column Widths"), Panel1);
    Use_Widths_UICheckBox = new QCheckBox(QStringLiteral("Use Column Widths"), Panel1);
    Use_Widths_UICheckBox->setChecked(true);
    Export_UIButton = new QPushButton(QStringLiteral("Export..."), Panel1);
    for (QWidget* control : std::initializer_list<QWidget*>{DBNavigator1, Allow_Edits_CheckBox, Refresh_UIButton,
                                                            Save_Column_Widths_UIButton, Use_Widths_UICheckBox,
                                                            Export_UIButton})
        layout->addWidget(control);
    layout->addStretch(1);
}

void TForm1::CreateFilterBar()
{
    FilterBar = new QWidget(TabSheet1);
    auto* layout = new QHBoxLayout(FilterBar);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);
    FilterColumn_ComboBox = new QComboBox(FilterBar);
    FilterColumn_ComboBox->addItem(QStringLiteral("all columns"));
    FilterColumn_ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Filter_Edit = new QLineEdit(FilterBar);
    Filter_Edit->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    Filter_Edit->setClearButtonEnabled(true);
    layout->addWidget(FilterColumn_ComboBox);
    layout->addWidget(Filter_Edit, 1);
    FilterTimer = new QTimer(this);
    FilterReopen = new TBackgroundReopen(this);
    FilterTimer->setSingleShot(true);
    FilterTimer->setInterval(FilterPauseMs);
}

void TForm1::CreateShortcuts()
{
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        Filter_Edit->setFocus(Qt::ShortcutFocusReason);
        Filter_Edit->selectAll();
    });
    auto* count = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(count, &QShortcut::activated, CountRows_Button, &QToolButton::click);
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, Refresh_UIButton, &QPushButton::click);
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
}

void TForm1::ConnectEvents()
{
    using gui::Guarded;
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            Guarded([this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); }));
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(point)); });
    connect(Copy1, &QAction::triggered, this, Guarded([this] { Copy1Click(); }));
    connect(PopupMenu_DatabasePath, &QAction::triggered, this, Guarded([this] { PopupMenu_DatabasePathClick(); }));

    connect(DBGrid1, &gui::TDBGrid::TitleClick, this, Guarded([this](int column) { DBGrid1TitleClick(column); }));
    connect(DBGrid1, &gui::TDBGrid::CellClick, this, Guarded([this](int column) { DBGrid1CellClick(column); }));
    DBNavigator1->SetBeforeAction([this](gui::TNavigateBtn button) {
        if (button != gui::TNavigateBtn::nbCancel)
            return DBGrid1->StoreEditor();
        DBGrid1->DiscardEditor();
        return true;
    });
    connect(DBNavigator1, &gui::TDBNavigator::Click, this,
            Guarded([this](gui::TNavigateBtn button) { DBNavigator1Click(button); }));
    connect(Allow_Edits_CheckBox, &QCheckBox::toggled, this, Guarded([this](bool checked) {
        if (!DBGrid1->StoreEditor()) {
            const QSignalBlocker quiet(Allow_Edits_CheckBox);
            Allow_Edits_CheckBox->setChecked(!checked);
            return;
        }
        Allow_Edits_CheckBoxClick();
    }));
    connect(Refresh_UIButton, &QPushButton::clicked, this, Guarded([this] { Refresh_UIButtonClick(); }));
    connect(Save_Column_Widths_UIButton, &QPushButton::clicked, this,
            Guarded([this] { Save_Column_Widths_UIButtonClick(); }));
    connect(Use_Widths_UICheckBox, &QCheckBox::toggled, this, Guarded([this] { Use_Widths_UICheckBoxClick(); }));
    connect(Filter_Edit, &QLineEdit::textChanged, FilterTimer, qOverload<>(&QTimer::start));
    connect(FilterColumn_ComboBox, &QComboBox::currentIndexChanged, FilterTimer, qOverload<>(&QTimer::start));
    connect(FilterTimer, &QTimer::timeout, this, Guarded([this] { ApplyFilter(); }));
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { GridPopupMenu->popup(DBGrid1->viewport()->mapToGlobal(point)); });
    connect(Export1, &QAction::triggered, this, Guarded([this] { ExportClick(); }));
    connect(Export_UIButton, &QPushButton::clicked, this, Guarded([this] { ExportClick(); }));
    CreateShortcuts();
    connect(CountRows_Button, &QToolButton::clicked, this, Guarded([this] { CountRowsClick(); }));
    connect(RowCounter1, &TRowCounter::Counted, this, [this](qint64 rows) {
        FullRowCount = rows;
        CountFinished({});
    });
    connect(RowCounter1, &TRowCounter::Failed, this, [this](const QString& message) { CountFinished(message); });
    QAbstractItemModel* rows = DBGrid1->model();
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        RowCounter1->Abandon();
        FullRowCount = -1;
        CountFinished({});
    });
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rows, signal, this, [this] { ShowRowCount(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    bool used = false;
    gui::Guarded([&] {
        if (watched == TreeView1->viewport() && RightButtonEvent(*event)) {
            // The popup menu acts on the node under the pointer; the tree's
            // selection, and with it the connection and the grid, stay.
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            TreeView1MouseMove(point.x(), point.y());
            used = true;
        } else if (watched == TreeView1->viewport() && event->type() == QEvent::MouseMove) {
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            TreeView1MouseMove(point.x(), point.y());
        } else if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            TreeView1Click();
        } else if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            CopySelectedCells();
            used = true;
        } else if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            used = TreeView1KeyDown(key->key(), key->modifiers());
        }
    })();
    return used || QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the tree

void TForm1::FormCreate()
{
    auto* root = new QTreeWidgetItem(TreeView1, QStringList(QStringLiteral("Qel")));
    Memo1->SetLines(gui::ReadAliasNames());
    for (const std::string& alias : Memo1->Lines()) {
        auto* node = new QTreeWidgetItem(root, QStringList(QString::fromStdString(alias)));
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    root->setExpanded(true);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
}

void TForm1::TreeView1Change(QTreeWidgetItem* Node)
{
    FilterReopen->Stop();
    if (!Node || !DBGrid1->StoreEditor())
        return;
    if (NodeLevel(*Node) > 0)
        PostPendingEdit();
    switch (NodeLevel(*Node)) {
    case 1:
        SelectAlias(Caption(*Node));
        LoadTableNodes();
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
        break;
    case 2:
        SelectAlias(Caption(*Node->parent()));
        CurrentTable = Caption(*Node);
        ResetFilterFor(WidthSection());
        Allow_Edits_CheckBoxClick();
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), true);
        ApplyPendingGridHeight();
        break;
    default:
        break;
    }
}

void TForm1::SelectAlias(const std::string& Alias)
{
    Child_DataModule.SetDatabaseAlias(Alias);
    ShowConnectionStatus(Alias);
}

void TForm1::ShowConnectionStatus(const std::string& Alias)
{
    if (Child_DataModule.IBDatabase_Basic->Connected()) {
        StatusBar1->clearMessage();
        return;
    }
    const std::string& why = Child_DataModule.ConnectError();
    StatusBar1->showMessage(QStringLiteral("Alias \"%1\" could not be opened: %2")
                                .arg(QString::fromStdString(Alias),
                                     why.empty() ? QStringLiteral("it has no database location")
                                                 : QString::fromStdString(why).simplified()));
}

void TForm1::LoadTableNodes()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!Child_DataModule.IBDatabase_Basic->Connected() || !node || NodeLevel(*node) != 1 || node->childCount() > 0)
        return;
    const std::unique_ptr<TStringList> tables = Child_DataModule.ListTables();
    for (const std::string& table : *tables)
        new QTreeWidgetItem(node, QStringList(QString::fromStdString(table)));
    node->setExpanded(true);
}

void TForm1::TreeView1Click()
{
    const QPoint mouse(LastMouseX, LastMouseY);
    QTreeWidgetItem* node = TreeView1->itemAt(mouse);
    if (node == TreeView1->currentItem())
        return;
    if (HitTest(*TreeView1, mouse).Where != THitTest::htOnButton)
        return;
    if (QTreeWidgetItem* captioned = TreeView1->itemAt(mouse + QPoint(20, 0)))
        TreeView1->setCurrentItem(captioned);
}

void TForm1::TreeView1MouseMove(int X, int Y)
{
    LastMouseX = X;
    LastMouseY = Y;
}

bool TForm1::TreeView1KeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    const bool ctrlAlone = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (!ctrlAlone || (Key != Qt::Key_C && Key != Qt::Key_Insert))
        return false;
    Copy1Click();
    return true;
}

QTreeWidgetItem* TForm1::NodeUnderMouse() const
{
    const TTreeHit hit = HitTest(*TreeView1, QPoint(LastMouseX, LastMouseY));
    return hit.Where == THitTest::htOnItem ? hit.Node : nullptr;
}

void TForm1::Copy1Click()
{
    QTreeWidgetItem* node = NodeUnderMouse();
    if (!node || Caption(*node).empty())
        return;
    CopyToClipboard(Caption(*node));
}

void TForm1::PopupMenu_DatabasePathClick()
{
    QTreeWidgetItem* node = NodeUnderMouse();
    if (!node || NodeLevel(*node) == 0)
        return;
    const QTreeWidgetItem& aliasNode = NodeLevel(*node) == 1 ? *node : *node->parent();
    CopyToClipboard(Child_DataModule.GetDatabasePath(Caption(aliasNode)));
}

// ------------------------------------------------------------------ the page

void TForm1::PostPendingEdit()
{
    TIBTable& table = *Child_DataModule.IBTable1;
    if (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert)
        table.Post();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    try {
        FilterReopen->Stop();
        if (!DBGrid1->StoreEditor()) {
            event->ignore();
            return;
        }
        PostPendingEdit();
        // A file that cannot be written is reported; the window still closes.
        gui::Guarded([this] { SaveGeometry(); })();
        QWidget::closeEvent(event);
    } catch (...) {
        event->ignore();
        gui::ShowCurrentException();
    }
}

void TForm1::BindDataControls(TDataSource* DataSource)
{
    DBGrid1->SetDataSource(DataSource);
    DBNavigator1->SetDataSource(DataSource);
    DBRichEdit1->SetDataSource(DataSource);
}

void TForm1::Allow_Edits_CheckBoxClick()
{
    FilterReopen->Stop();
    if (Allow_Edits_CheckBox->isChecked()) {
        BindDataControls(Child_DataModule.Table_DataSource.get());
        OpenTableForEdit(CurrentTable);
    } else {
        BindDataControls(Child_DataModule.Query_DataSource.get());
        OpenTableQuery(CurrentTable);
    }
    FillFilterColumns();
    ApplyColumnWidths();
}

void TForm1::OpenTableForEdit(const std::string& Table)
{
    DBRichEdit1->SetDataField("");
    TIBTable& table = *Child_DataModule.IBTable1;
    try {
        table.Close();
        if (Child_DataModule.IBTransaction_Basic->InTransaction())
            Child_DataModule.IBTransaction_Basic->Rollback();
        table.SetTableName(Table);
        const TTableFilter filter = CurrentFilter();
        table.SetFilter(filter.Condition);
        table.SetSelectParams(filter.Params);
        table.Open();
    } catch (const std::exception& error) {
        Child_DataModule.HandleDatabaseError(error.what(), &table);
    }
}

void TForm1::OpenTableQuery(const std::string& Table)
{
    DBRichEdit1->SetDataField("");
    SortedField.clear();
    const TTableFilter filter = CurrentFilter();
    Child_DataModule.IBQuery_Basic->SetSelectParams(filter.Params);
    Child_DataModule.OpenQuery("select * from " + Quoted(Table) + filter.WhereClause());
}

void TForm1::Refresh_UIButtonClick()
{
    Allow_Edits_CheckBoxClick();
}

void TForm1::DBGrid1TitleClick(int Column)
{
    FilterReopen->Stop();
    // A filter stopped just now leaves no columns to sort by.
    if (Column >= DBGrid1->ColumnCount() || !DBGrid1->StoreEditor())
        return;
    const std::string fieldName = DBGrid1->ColumnFieldName(Column).toStdString();
    CopyToClipboard(fieldName);
    const int position = Column;
    if (Allow_Edits_CheckBox->isChecked()) {
        Child_DataModule.IBTable1->SetIndexFieldNames(fieldName);
        MarkSortedTitle(position, false);
    } else {
        Child_DataModule.IBQuery_Basic->SetSelectParams(CurrentFilter().Params);
        Child_DataModule.OpenQuery(FilteredSelect(" order by " + Quoted(fieldName) + " " + SortSuffix));
        SortedField = fieldName;
        SortedDescending = !SortSuffix.empty();
        MarkSortedTitle(position, SortedDescending);
        SortSuffix = SortSuffix.empty() ? "desc" : "";
    }
    ApplyColumnWidths();
}

void TForm1::DBGrid1CellClick(int Column)
{
    DBRichEdit1->SetDataField(DBGrid1->ColumnFieldName(Column).toStdString());
}

void TForm1::DBNavigator1Click(gui::TNavigateBtn Button)
{
    if (Button == gui::TNavigateBtn::nbPost) {
        if (Child_DataModule.IBTransaction_Basic->InTransaction())
            Child_DataModule.IBTransaction_Basic->Commit();
        Child_DataModule.IBTable1->Open();
    }
    ApplyColumnWidths();
}

// ------------------------------------------------------------------ column widths

std::string TForm1::WidthSection() const
{
    return Child_DataModule.DatabaseAlias() + "." + CurrentTable;
}

void TForm1::Save_Column_Widths_UIButtonClick()
{
    FilterReopen->Stop();
    // With no columns shown there is no section of this table to write.
    if (DBGrid1->ColumnCount() == 0)
        return;
    const std::string section = WidthSection();
    for (int column = 0; column < DBGrid1->ColumnCount(); ++column)
        ktINI_File1->WriteString(section, DBGrid1->ColumnFieldName(column).toStdString(),
                                 std::to_string(DBGrid1->ColumnWidth(column)));
    ktINI_File1->SetWriteMode(ktWM_AddSection);
    ktINI_File1->Save();
}

void TForm1::ApplyColumnWidths()
{
    if (!Use_Widths_UICheckBox->isChecked())
        return;
    const std::string section = WidthSection();
    for (int column = 0; column < DBGrid1->ColumnCount(); ++column) {
        const int width = ktINI_File1->ReadInteger(section, DBGrid1->ColumnFieldName(column).toStdString(),
                                                   DBGrid1->ColumnWidth(column));
        DBGrid1->SetColumnWidth(column, std::max(width, 0));
    }
}

void TForm1::Use_Widths_UICheckBoxClick()
{
    ApplyColumnWidths();
}

// ------------------------------------------------------------------ the filter

TTableFilter TForm1::CurrentFilter() const
{
    const std::string column =
        FilterColumn_ComboBox->currentIndex() > 0 ? FilterColumn_ComboBox->currentText().toStdString() : "";
    return BuildTableFilter(FilterColumns, column, Filter_Edit->text().toStdString());
}

std::string TForm1::FilteredSelect(const std::string& order) const
{
    return "select * from " + Quoted(CurrentTable) + CurrentFilter().WhereClause() + order;
}

void TForm1::ResetFilterFor(const std::string& section)
{
    if (section == FilterSection)
        return;
    FilterSection = section;
    FilterColumns.clear();
    const QSignalBlocker quietText(Filter_Edit);
    const QSignalBlocker quietColumns(FilterColumn_ComboBox);
    Filter_Edit->clear();
    while (FilterColumn_ComboBox->count() > 1)
        FilterColumn_ComboBox->removeItem(1);
    FilterColumn_ComboBox->setCurrentIndex(0);
    FilterTimer->stop();
}

void TForm1::FillFilterColumns()
{
    const TDataSet* dataSet = DBGrid1->GridModel().DataSet();
    if (!FilterColumns.empty() || !dataSet || !dataSet->Active())
        return;
    const QSignalBlocker quiet(FilterColumn_ComboBox);
    for (int index = 0; index < dataSet->FieldCount(); ++index) {
        const TField& field = dataSet->Fields(index);
        if (!Filterable(field.DataType()))
            continue;
        FilterColumns.push_back(TFilterColumn{field.FieldName(), field.DataType()});
        FilterColumn_ComboBox->addItem(QString::fromStdString(field.FieldName()));
    }
}

void TForm1::ApplyFilter()
{
    FilterTimer->stop();
    FilterReopen->Stop();
    TDataSource* source = DBGrid1->DataSource();
    if (CurrentTable.empty() || !source || !source->DataSet() || !DBGrid1->StoreEditor())
        return;
    PostPendingEdit();
    StatusBar1->clearMessage();
    DBRichEdit1->SetDataField("");
    const TTableFilter filter = CurrentFilter();
    const bool tableMode = Allow_Edits_CheckBox->isChecked();
    const std::string select = FilteredSelect(ShownOrder());
    const QString text = Filter_Edit->text();
    DBGrid1->HoldColumnWidths();
    FilterReopen->Start(
        *source,
        {[this, filter, tableMode, select] {
             if (tableMode)
                 ReopenTableFiltered(filter);
             else
                 ReopenQueryFiltered(filter, select);
         },
         [this] { Child_DataModule.IBDatabase_Basic->CancelOperation(); },
         [this] {
             StatusBar1->showMessage(QStringLiteral("Filtering…"));
             DBGrid1->setCursor(Qt::BusyCursor);
         },
         [this, text](std::exception_ptr error, bool stopped) { FilterFinished(text, error, stopped); }});
}

void TForm1::FilterFinished(const QString& text, std::exception_ptr error, bool stopped)
{
    DBGrid1->unsetCursor();
    StatusBar1->clearMessage();
    const bool widthsKept = DBGrid1->ReleaseColumnWidths();
    if (error && !stopped) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            StatusBar1->showMessage(QStringLiteral("The filter cannot use \"%1\": %2")
                                        .arg(text, QString::fromStdString(e.what()).simplified()));
        }
    }
    FillFilterColumns();
    ShowSortMark();
    if (!widthsKept)
        ApplyColumnWidths();
}

void TForm1::ReopenTableFiltered(const TTableFilter& filter)
{
    TIBTable& table = *Child_DataModule.IBTable1;
    table.Close();
    table.SetFilter(filter.Condition);
    table.SetSelectParams(filter.Params);
    table.Open();
}

void TForm1::ReopenQueryFiltered(const TTableFilter& filter, const std::string& select)
{
    Child_DataModule.IBQuery_Basic->SetSelectParams(filter.Params);
    Child_DataModule.OpenQuery(select);
}

std::string TForm1::ShownOrder() const
{
    if (Allow_Edits_CheckBox->isChecked()) {
        const std::string& field = Child_DataModule.IBTable1->IndexFieldNames();
        return field.empty() ? "" : " order by " + Quoted(field);
    }
    return SortedField.empty() ? "" : " order by " + Quoted(SortedField) + (SortedDescending ? " desc" : " ");
}

void TForm1::ShowSortMark()
{
    const bool tableMode = Allow_Edits_CheckBox->isChecked();
    const std::string field = tableMode ? Child_DataModule.IBTable1->IndexFieldNames() : SortedField;
    if (field.empty())
        return;
    for (int column = 0; column < DBGrid1->ColumnCount(); ++column)
        if (DBGrid1->ColumnFieldName(column).toStdString() == field)
            MarkSortedTitle(column, !tableMode && SortedDescending);
}

void TForm1::MarkSortedTitle(int column, bool descending)
{
    DBGrid1->SetTitleColor(column, descending ? DescendingTitleColor : AscendingTitleColor);
    DBGrid1->SetSortArrow(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ------------------------------------------------------------------ copy

void TForm1::CopySelectedCells()
{
    const QString text = gui::SelectedCellsText(*DBGrid1);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// ------------------------------------------------------------------ export

void TForm1::ExportClick()
{
    FilterReopen->Stop();
    if (CurrentTable.empty() || !DBGrid1->DataSource() || !DBGrid1->StoreEditor())
        return;
    const std::optional<std::string> fileName = ktDialogs().SaveFileDialog(
        {"Export", "CSV files (*.csv)|*.csv|Tab-separated text (*.txt;*.tsv)|*.txt;*.tsv|All files (*.*)|*.*", "",
         CurrentTable + ".csv"});
    if (fileName)
        ExportTo(*fileName);
}

void TForm1::ExportTo(const std::string& FileName)
{
    const std::filesystem::path path(FileName);
    const std::string extension = path.extension().string();
    const gui::TDelimitedFormat format =
        extension == ".txt" || extension == ".tsv" ? gui::TDelimitedFormat::Tsv : gui::TDelimitedFormat::Csv;
    std::uint64_t written = 0;
    bool finished = false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("Cannot write the file " + FileName);
        QProgressDialog progress(QStringLiteral("Exporting %1...").arg(QString::fromStdString(CurrentTable)),
                                 QStringLiteral("Cancel"), 0, 0, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.show();
        finished = ExportSelect(*Child_DataModule.IBDatabase_Basic, FilteredSelect(ShownOrder()),
                                CurrentFilter().Params, format, out, [&](std::uint64_t rows) {
                                    written = rows;
                                    progress.setLabelText(gui::Plural(rows, "row written", "rows written"));
                                    QCoreApplication::processEvents();
                                    return !progress.wasCanceled();
                                });
        if (finished && !out.flush())
            throw std::runtime_error("Cannot write the file " + FileName);
    }
    if (!finished) {
        std::filesystem::remove(path);
        StatusBar1->showMessage(QStringLiteral("Export cancelled"));
        return;
    }
    StatusBar1->showMessage(gui::Plural(written, "row", "rows") + QStringLiteral(" exported to ") +
                            QString::fromStdString(FileName));
}

// ------------------------------------------------------------------ row counts

void TForm1::ShowRowCount()
{
    const TDataSet* dataSet = DBGrid1->GridModel().DataSet();
    if (!dataSet || !dataSet->Active()) {
        RowCount_Label->clear();
        return;
    }
    const auto read = static_cast<std::uint64_t>(dataSet->RecordCount());
    QString text = dataSet->AllFetched() ? gui::Plural(read, "row", "rows")
                                         : gui::Plural(read, "row", "rows") + QStringLiteral(" read, more to come");
    if (RowCounter1->Running())
        text += QStringLiteral("; counting...");
    else if (FullRowCount >= 0)
        text += QStringLiteral("; %1 in all").arg(gui::CountText(static_cast<std::uint64_t>(FullRowCount)));
    RowCount_Label->setText(text);
}

void TForm1::CountRowsClick()
{
    if (RowCounter1->Running()) {
        RowCounter1->Cancel();
        return;
    }
    if (CurrentTable.empty() || !DBGrid1->DataSource())
        return;
    const TIBDatabase& database = *Child_DataModule.IBDatabase_Basic;
    const TTableFilter filter = CurrentFilter();
    RowCounter1->Start(database.DatabaseName(), database.UserName(),
                       "select count(*) from " + Quoted(CurrentTable) + filter.WhereClause(), filter.Params);
    CountRows_Button->setText(QStringLiteral("Cancel count (F6)"));
    ShowRowCount();
}

void TForm1::CountFinished(const QString& problem)
{
    CountRows_Button->setText(QStringLiteral("Count rows (F6)"));
    if (!problem.isEmpty())
        StatusBar1->showMessage(QStringLiteral("The rows were not counted: %1").arg(problem));
    ShowRowCount();
}

// ------------------------------------------------------------------ geometry

void TForm1::RestoreGeometry()
{
    TStringList keys;
    ktINI_File1->ReadSection(GeometrySection, keys);
    if (keys.Count() == 0)
        return;
    const auto read = [this](const char* key, int value) {
        return ktINI_File1->ReadInteger(GeometrySection, key, value);
    };
    const QRect frame(read("Left", x()), read("Top", y()), read("Width", width()), read("Height", height()));
    resize(frame.size().expandedTo(minimumSizeHint()));
    // A position off every screen (a screen that went) is not restored.
    if (QGuiApplication::screenAt(frame.center()))
        move(frame.topLeft());
    PendingTreeWidth = read("TreeWidth", -1);
    PendingGridHeight = read("GridHeight", -1);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (PendingTreeWidth < 0)
        return;
    const QList<int> sizes = Splitter1->sizes();
    Splitter1->setSizes({PendingTreeWidth, std::max(sizes.value(0) + sizes.value(1) - PendingTreeWidth, 1)});
    PendingTreeWidth = -1;
}

void TForm1::ApplyPendingGridHeight()
{
    if (PendingGridHeight < 0)
        return;
    const QList<int> sizes = Splitter2->sizes();
    Splitter2->setSizes({PendingGridHeight, std::max(sizes.value(0) + sizes.value(1) - PendingGridHeight, 1)});
    PendingGridHeight = -1;
}

void TForm1::SaveGeometry()
{
    const std::pair<const char*, int> values[] = {
        {"Left", x()},
        {"Top", y()},
        {"Width", width()},
        {"Height", height()},
        {"TreeWidth", Splitter1->sizes().value(0)},
        {"GridHeight", Splitter2->sizes().value(0)},
    };
    for (const auto& [key, value] : values)
        ktINI_File1->WriteString(GeometrySection, key, std::to_string(value));
    ktINI_File1->SetWriteMode(ktWM_AddSection);
    ktINI_File1->Save();
}
