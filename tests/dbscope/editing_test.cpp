// Dbscope's window: text typed into an open cell editor, and the tree's popup menu.
#include "window_fixture.h"

#include "charset_schema.h"

#include <QLineEdit>
#include <QMenu>

#include <functional>

namespace {

using widgettest::Committed;
using windowtest::DbscopeWindow;

// Drives the window with key and mouse events, so that opening, storing and dropping an editor go
// through the grid's own handling. DbscopeCharsets builds on these helpers too.
class DbscopeEditing : public DbscopeWindow {
protected:
    // Null when no editor is open, and also when the open one is not a line edit, as qobject_cast
    // gives null for both.
    QLineEdit* CellEditor() const { return qobject_cast<QLineEdit*>(form->DBGrid1->OpenEditor()); }
    // Opens the cell's editor with F2 and types the text into it; the editor stays open.
    void TypeInCell(int row, int column, const QString& text)
    {
        ClickCell(row, column);
        QTest::keyClick(form->DBGrid1, Qt::Key_F2);
        QLineEdit* editor = CellEditor();
        ASSERT_NE(editor, nullptr);
        // Selected so that the first character typed replaces the cell's old text instead of
        // adding to it.
        editor->selectAll();
        // Key events carry characters beyond ASCII as their text alone.
        for (const QChar c : text) {
            // In "Grüße €", for example, G, r, e and the space go through keyClick, while ü (252),
            // ß (223) and € (8364) take the other branch.
            if (c.unicode() < 128)
                QTest::keyClick(editor, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void ClickNavigator(gui::TNavigateBtn button)
    {
        QTest::mouseClick(form->DBNavigator1->Button(button), Qt::LeftButton);
    }
    void OpenColoursForEdit()
    {
        SelectTable("stock", "COLOURS");
        // click() toggles the box, so this helper needs Allow Edits to be off when it is called.
        form->Allow_Edits_CheckBox->click();
    }
    // A right-click as the window system delivers it: press and release,
    // with the context menu request that the press brings.
    void RightClickTree(const QPoint& point)
    {
        // The point is in the tree viewport's coordinates, but the click goes to the top-level
        // window's handle, which counts from the window's own corner.
        const QPoint inWindow = form->TreeView1->viewport()->mapTo(form.get(), point);
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, inWindow);
    }
    void ChooseFromPopup(QAction* action)
    {
        // The click needs the menu on screen, so this must follow a right-click that opened it.
        ASSERT_TRUE(form->PopupMenu1->isVisible());
        QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {}, form->PopupMenu1->actionGeometry(action).center());
    }
};

// Whatever is typed into an open cell editor is stored by Post, by selecting
// another node and by closing the window, on an inserted row and on the
// second cell of an edited row.
TEST_F(DbscopeEditing, PostAnotherNodeAndClosingTheWindowStoreTheOpenEditorsText)
{
    const std::function<void()> post = [this] { ClickNavigator(gui::TNavigateBtn::nbPost); };
    // The form goes before the session it was built on. With both gone, the loop below can tell a
    // closed window by the null form.
    const std::function<void()> close = [this] {
        EXPECT_TRUE(form->close());
        form.reset();
        session.reset();
    };
    const std::function<void()> otherTable = [this] { ClickTree(OnCaption(Table("stock", "ODD\"NAME"))); };
    // For an inserted row, stored is the NAME typed beside the key. For an edited row it is NAME
    // and SHADE joined by a slash, which is both what the query returns and what the test splits
    // to get the two texts to type. The rows and keys differ from case to case, so no case reads
    // another's result.
    const struct {
        const char* name;
        const char* key; // of the inserted row; nullptr edits a row
        int row;
        std::function<void()> finish;
        const char* check;
        const char* stored;
    } cases[] = {
        {"Post after Insert", "5", 0, post, "select NAME from COLOURS where ID = 5", "violet"},
        {"closing after Insert", "6", 0, close, "select NAME from COLOURS where ID = 6", "indigo"},
        {"another table after Insert", "7", 0, otherTable, "select NAME from COLOURS where ID = 7", "teal"},
        {"Post on a row not yet edited", nullptr, 2, post, "select NAME || '/' || SHADE from COLOURS where ID = 3",
         "green/leafy"},
        {"Post on a second cell", nullptr, 0, post, "select NAME || '/' || SHADE from COLOURS where ID = 1",
         "crimson/hot"},
        {"closing on a second cell", nullptr, 1, close, "select NAME || '/' || SHADE from COLOURS where ID = 2",
         "navy/icy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the program over on the same stock database, with the form released ahead of the
        // session.
        form.reset();
        session.reset();
        FreeFirebird_Location();
        Start();
        OpenColoursForEdit();
        if (c.key) {
            ClickNavigator(gui::TNavigateBtn::nbInsert);
            ASSERT_EQ(session->IBTable1->State(), TDataSetState::dsInsert);
            // The grid row of the inserted record is asked for, as the table decides where it
            // goes; the case's own row is not used here.
            const int row = session->IBTable1->CurrentRow();
            TypeInCell(row, 0, c.key);
            QTest::keyClick(CellEditor(), Qt::Key_Tab); // stored, and the next cell's editor opens
            // Tab has moved on to NAME, so the editor is fetched again: the one for the key cell
            // is no longer the open one.
            QLineEdit* editor = CellEditor();
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, c.stored);
        } else {
            const std::string stored = c.stored;
            // Types NAME only when it differs from the grid. Row 2 already holds green, so
            // "green/leafy" goes straight to SHADE and the open editor is the row's first edit; in
            // row 0, red becomes crimson and is stored with Return before SHADE is opened.
            if (stored.substr(0, stored.find('/')) != ColumnTexts(1)[c.row]) {
                TypeInCell(c.row, 1, QString::fromStdString(stored.substr(0, stored.find('/'))));
                QTest::keyClick(CellEditor(), Qt::Key_Return);
            }
            TypeInCell(c.row, 2, QString::fromStdString(stored.substr(stored.find('/') + 1)));
        }
        ASSERT_NE(CellEditor(), nullptr) << "the editor is still open";
        c.finish();
        // Closing the window has released the form already, so the state can be checked only after
        // the other two gestures.
        if (form) {
            EXPECT_EQ(session->IBTable1->State(), TDataSetState::dsBrowse);
            form.reset();
            session.reset();
        }
        EXPECT_EQ(Committed(stock.location(), c.check), std::vector<std::string>{c.stored});
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errorBox.Messages.empty()) << errorBox.Messages.front();
    }
}

// A row the database refuses keeps what was typed; Cancel drops it with the open editor's text.
TEST_F(DbscopeEditing, ARefusedPostKeepsTheTypedTextAndCancelDropsIt)
{
    Start();
    OpenColoursForEdit();
    TypeInCell(0, 1, "crimson");
    QTest::keyClick(CellEditor(), Qt::Key_Return);
    // Text that is no number goes into ID and its editor stays open, so Post has to take it from
    // the editor before the row is refused.
    TypeInCell(0, 0, "seven");
    ClickNavigator(gui::TNavigateBtn::nbPost);
    ASSERT_EQ(errorBox.Messages.size(), 1u);
    EXPECT_EQ(session->IBTable1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(ColumnTexts(0)[0], "seven");
    EXPECT_EQ(ColumnTexts(1)[0], "crimson");
    EXPECT_FALSE(form->close()) << "the window stays while the row is refused";

    // Leaves a third cell's editor open, so that Cancel has both stored cell texts and unfinished
    // typing to drop.
    TypeInCell(0, 2, "hot");
    ClickNavigator(gui::TNavigateBtn::nbCancel);
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(session->IBTable1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ColumnTexts(0)[0], "1");
    EXPECT_EQ(ColumnTexts(1)[0], "red");
    EXPECT_EQ(ColumnTexts(2)[0], "warm");
}

// A right-click leaves the selection, the connection and a pending edit as
// they were; the popup menu acts on the node under the pointer.
TEST_F(DbscopeEditing, ARightClickOnAnotherAliasesNodeLeavesThePendingEditAndTheSelection)
{
    Start();
    // sales comes first so that stock is the open alias, and COLOURS the current node, when the
    // right-clicks land on sales.
    SelectAlias("sales");
    OpenColoursForEdit();
    ClickCell(0, 1);
    TypeInFieldView("crimson");
    ASSERT_EQ(session->IBTable1->State(), TDataSetState::dsEdit);
    QTreeWidgetItem* const current = form->TreeView1->currentItem();
    ASSERT_EQ(current, Table("stock", "COLOURS"));

    RightClickTree(OnCaption(Table("sales", "ORDERS")));
    ChooseFromPopup(form->PopupMenu_DatabasePath);
    EXPECT_EQ(Clipboard(), sales.location());
    RightClickTree(OnCaption(Alias("sales")));
    ChooseFromPopup(form->Copy1);
    EXPECT_EQ(Clipboard(), "sales");

    EXPECT_EQ(form->TreeView1->currentItem(), current);
    EXPECT_EQ(session->DatabaseAlias(), "stock");
    EXPECT_EQ(session->IBTable1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Table_DataSource.get());
    // Still red when read from the database, so neither right-click has posted and committed the
    // pending crimson.
    EXPECT_EQ(Committed(stock.location(), "select NAME from COLOURS where ID = 1"), std::vector<std::string>{"red"});
    EXPECT_TRUE(errorBox.Messages.empty());
}

// Rows posted in table mode by moving off them are committed by Refresh and
// by either click of Allow Edits, never rolled back; an editor still open is
// posted first.
TEST_F(DbscopeEditing, PostedRowsAreCommittedByRefreshAndAllowEditsNeverDropped)
{
    const std::function<void()> refresh = [this] { QTest::mouseClick(form->Refresh_UIButton, Qt::LeftButton); };
    const std::function<void()> editsOffAndOn = [this] {
        form->Allow_Edits_CheckBox->click();
        form->Allow_Edits_CheckBox->click();
    };
    const std::function<void()> editsOff = [this] { form->Allow_Edits_CheckBox->click(); };
    const struct {
        const char* name;
        bool moveOff;  // Down arrow after the edit; else the editor stays open
        std::function<void()> gesture;
    } cases[] = {
        {"Down, then Refresh", true, refresh},
        {"Down, then Allow Edits off and on", true, editsOffAndOn},
        {"Down, then Allow Edits off", true, editsOff},
        {"open editor, then Refresh", false, refresh},
        {"open editor, then Allow Edits off", false, editsOff},
    };
    // Gives the cases the names edit1 to edit5, so a value left in the row by the case before
    // cannot pass for this one's.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        session.reset();
        FreeFirebird_Location();
        Start();
        OpenColoursForEdit();
        const QString name = QStringLiteral("edit%1").arg(++id);
        TypeInCell(0, 1, name);
        // Return closes the editor and Down leaves the row, which posts it: the state is back to
        // dsBrowse before the gesture, and what is left to prove is the commit.
        if (c.moveOff) {
            QTest::keyClick(CellEditor(), Qt::Key_Return);
            QTest::keyClick(form->DBGrid1, Qt::Key_Down);
            ASSERT_EQ(session->IBTable1->State(), TDataSetState::dsBrowse);
        }
        c.gesture();
        // Read while the window is still open, so the commit has to come from the gesture and not
        // from taking the window down.
        EXPECT_EQ(Committed(stock.location(), "select NAME from COLOURS where ID = 1"),
                  std::vector<std::string>{name.toStdString()});
        EXPECT_EQ(ColumnTexts(1)[0], name.toStdString());
        EXPECT_TRUE(errorBox.Messages.empty()) << errorBox.Messages.front();
    }
}

TEST_F(DbscopeEditing, AfterPostTheGridStaysOnTheSameRowAndColumn)
{
    Start();
    OpenColoursForEdit();
    TypeInCell(2, 2, "leafy");
    ClickNavigator(gui::TNavigateBtn::nbPost);
    EXPECT_EQ(Committed(stock.location(), "select SHADE from COLOURS where ID = 3"), std::vector<std::string>{"leafy"});
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 2);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), 2);
    // RecNo counts from 1 and the grid's rows from 0, so row 2 is record 3.
    EXPECT_EQ(session->IBTable1->RecNo(), 3);
}

// Escape drops the record's edit as Cancel does, with the editor open or closed.
TEST_F(DbscopeEditing, EscapeCancelsTheCurrentRecordsEdit)
{
    Start();
    OpenColoursForEdit();
    for (const bool editorOpen : {true, false}) {
        SCOPED_TRACE(editorOpen ? "editor open" : "editor closed");
        TypeInCell(0, 1, "crimson");
        if (!editorOpen)
            QTest::keyClick(CellEditor(), Qt::Key_Return);
        ASSERT_EQ(session->IBTable1->State(), TDataSetState::dsEdit);
        // An open editor gets the key itself; once Return has closed it, the grid does, with the
        // row still in dsEdit.
        QTest::keyClick(editorOpen ? static_cast<QWidget*>(CellEditor()) : form->DBGrid1, Qt::Key_Escape);
        EXPECT_EQ(CellEditor(), nullptr);
        EXPECT_EQ(session->IBTable1->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(ColumnTexts(1)[0], "red");
    }
    EXPECT_EQ(Committed(stock.location(), "select NAME from COLOURS where ID = 1"), std::vector<std::string>{"red"});
}

} // namespace

namespace {

// A WIN1252 database with columns in other character sets, through the
// alias "people"; RAW (character set NONE) holds Windows-1252 bytes.
class DbscopeCharsets : public DbscopeEditing {
protected:
    DbscopeCharsets()
    {
        widgettest::Connection c(people.location());
        for (const char* sql : {testsupport::kCharsetRow,
                                "insert into PEOPLE (ID, LATIN) values (2, 'Zebra')",
                                "insert into PEOPLE (ID, LATIN) values (3, 'Apfel')",
                                "insert into PEOPLE (ID, LATIN) values (4, 'Berg')"}) {
            c.Query.SetSQL(sql);
            c.Query.ExecSQL();
        }
        c.Transaction.Commit();
    }
    void OpenPeople()
    {
        Start({}, "people = " + people.location() + "\r\n");
        SelectTable("people", "PEOPLE");
    }
    std::vector<std::string> Stored(const std::string& sql) { return widgettest::Committed(people.location(), sql); }

    testsupport::TestDatabase people{testsupport::kCharsetSchema};
};

TEST_F(DbscopeCharsets, ShowsSortsFiltersAndExportsTheTextOfEachCharacterSet)
{
    OpenPeople();
    // Column 0 is ID, so grid column 1 matches entry 0 of kCharsetColumns, and so on up to column
    // 5 and entry 4.
    for (int column = 1; column < 6; ++column)
        EXPECT_EQ(ColumnTexts(column)[0], testsupport::kCharsetColumns[column - 1].Text) << ColumnTitles()[column];
    // The German collation sorts Ä with A, between Apfel and Berg; by byte value it would come
    // after Zebra.
    ClickTitle(2);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"Apfel", "Ärger ß", "Berg", "Zebra"})) << "by DE_DE";

    form->FilterColumn_ComboBox->setCurrentIndex(form->FilterColumn_ComboBox->findText("LATIN"));
    form->Filter_Edit->setText("äRG");
    // Waits for the timer as well as the filter, since the filter may not have begun while the
    // timer still counts.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->FilterTimer->isActive() && !form->FilterRunning(); }));
    EXPECT_EQ(ColumnTexts(0), std::vector<std::string>{"1"});

    dialogs.QueueSaveFile(folder.file("people.csv"));
    QTest::mouseClick(form->Export_UIButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->ExportRunning(); }, 120000));
    EXPECT_EQ(testsupport::readFile(folder.file("people.csv")),
              "ID,WESTERN,LATIN,CYRILLIC,UNI,RAW\r\n1,Zürich € Œuvre,Ärger ß,Привет,Ærø Café 日本,naïve\r\n");
    EXPECT_TRUE(errorBox.Messages.empty()) << errorBox.Messages.front();
}

TEST_F(DbscopeCharsets, PostsTextInTheColumnsCharacterSetAndKeepsTheBytesOfANoneColumn)
{
    OpenPeople();
    form->Allow_Edits_CheckBox->click();
    TypeInCell(0, 1, "Grüße €");
    QTest::keyClick(CellEditor(), Qt::Key_Return);
    TypeInCell(0, 5, "naïves");
    ClickNavigator(gui::TNavigateBtn::nbPost);
    form->Allow_Edits_CheckBox->click();
    EXPECT_EQ(Stored("select WESTERN from PEOPLE where ID = 1"), std::vector<std::string>{"Grüße €"});
    // ï is the single byte EF in Windows-1252, where UTF-8 would have stored C3 AF.
    EXPECT_EQ(Stored("select RAW from PEOPLE where ID = 1"), std::vector<std::string>{"na\xEFves"});
    EXPECT_TRUE(errorBox.Messages.empty()) << errorBox.Messages.front();
}

TEST_F(DbscopeCharsets, ACharacterTheColumnCannotHoldIsRefusedWithTheColumnsName)
{
    OpenPeople();
    form->Allow_Edits_CheckBox->click();
    // A valid text goes into UNI first: the refusal of LATIN must keep it out of the database too.
    TypeInCell(0, 4, "new");
    QTest::keyClick(CellEditor(), Qt::Key_Return);
    TypeInCell(0, 2, "Ärger €");
    ClickNavigator(gui::TNavigateBtn::nbPost);
    ASSERT_EQ(errorBox.Messages.size(), 1u);
    EXPECT_NE(errorBox.Messages[0].find("LATIN: Cannot transliterate character between character sets"),
              std::string::npos)
        << errorBox.Messages[0];
    // Turning Allow Edits off posts a pending row, so the refused one is cancelled first.
    ClickNavigator(gui::TNavigateBtn::nbCancel);
    form->Allow_Edits_CheckBox->click();
    EXPECT_EQ(Stored("select LATIN from PEOPLE where ID = 1"), std::vector<std::string>{"Ärger ß"});
    EXPECT_EQ(Stored("select UNI from PEOPLE where ID = 1"), std::vector<std::string>{"Ærø Café 日本"});
}

} // namespace
