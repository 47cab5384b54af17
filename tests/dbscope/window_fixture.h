/*
 * Provides the test base class that starts the complete window against two temporary databases and
 * drives it with simulated input. The constructor points the program path into a temporary folder,
 * Start writes the alias file there, sets the command line and creates first the session and then
 * the window. Tests then use the helpers, which turn tree nodes, titles and cells into pixel
 * positions and read back what the widgets show. Program path, command line, terminate request and
 * location object are global, so the destructor resets them for the next test.
 */
#pragma once
// Dbscope's window on the offscreen platform, created as the program creates
// it, over two fresh embedded databases reached through the aliases "stock"
// and "sales", with the user's mouse and keys simulated on the real widgets.

#include "Dbscope_frm.h"

#include "Firebird_Location_DM.h"
#include "config_home.h"
#include "ktProcess.h"
#include "ktScriptedDialogs.h"
#include "widget_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace windowtest {

// The names are not in alphabetical order and the rows of ODD"NAME go in as 2, then 1, so a sort
// visibly changes both tables. A quote inside a quoted SQL name is doubled, so the second table is
// called ODD"NAME and its key A"B.
inline const char* const StockSchema =
    "CREATE TABLE COLOURS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), SHADE VARCHAR(10));"
    "INSERT INTO COLOURS VALUES (1, 'red', 'warm');"
    "INSERT INTO COLOURS VALUES (2, 'blue', 'cold');"
    "INSERT INTO COLOURS VALUES (3, 'green', 'cold');"
    "INSERT INTO COLOURS VALUES (4, 'amber', 'warm');"
    "CREATE TABLE \"ODD\"\"NAME\" (\"A\"\"B\" INTEGER NOT NULL PRIMARY KEY, C VARCHAR(5));"
    "INSERT INTO \"ODD\"\"NAME\" VALUES (2, 'x');"
    "INSERT INTO \"ODD\"\"NAME\" VALUES (1, 'y');"
    "CREATE VIEW WARM_COLOURS AS SELECT * FROM COLOURS WHERE SHADE = 'warm';"
    "COMMIT;";

// Shares no table name with the stock schema, so a list taken from the wrong database is noticed.
inline const char* const SalesSchema =
    "CREATE TABLE ORDERS (ORDER_NO INTEGER NOT NULL PRIMARY KEY, CUSTOMER VARCHAR(20));"
    "INSERT INTO ORDERS VALUES (1, 'Ada');"
    "COMMIT;";

class DbscopeWindow : public ::testing::Test {
protected:
    DbscopeWindow()
    {
        // The members are already built when this body runs, so the folder exists. Files looked up
        // beside the program are then found in it.
        ktSetProgramPath(folder.file("dbscope"));
        ktClearTerminateRequest();
        FreeFirebird_Location();
    }
    ~DbscopeWindow() override
    {
        // Window first, then session, then the global state: the window refers to the session, so
        // it must not outlive it.
        form.reset();
        session.reset();
        FreeFirebird_Location();
        ktResetCommandLine();
        ktSetProgramPath("");
        ktClearTerminateRequest();
    }

    std::string AliasFile() const { return folder.file("Firebird_Aliases.ini"); }
    std::string WidthFile() const { return folder.file("dbscope.ini"); }

    // Writes the alias file ("stock", "sales" and any further lines), then
    // creates the session and the window as the program does.
    void Start(const std::vector<std::string>& arguments = {}, const std::string& moreAliases = "")
    {
        // Written anew at each Start, so changes a test made to this file do not survive a
        // restart. The extra lines land in the [Databases] section and must each end with a line
        // break.
        testsupport::writeFile(AliasFile(), "; aliases of the window tests\r\n[Databases]\r\nstock = " +
                                                stock.location() + "\r\nsales = " + sales.location() + "\r\n" +
                                                moreAliases);
        // The first element is the program itself, as in argv.
        std::vector<std::string> commandLine{folder.file("dbscope")};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        ktSetCommandLine(commandLine);
        session = std::make_unique<TChild_DataModule>(TSessionProgram::Dbscope);
        form = std::make_unique<TForm1>(*session);
        form->show();
        // The helpers compute positions from the laid-out widgets, so the window has to be on
        // screen first. A failure here leaves only Start; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // --- the tree
    QTreeWidgetItem* Root() const { return form->TreeView1->topLevelItem(0); }
    // Gives null for an unknown caption and also for a null parent, so lookups can be chained
    // without checks in between.
    static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const std::string& caption)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0).toStdString() == caption)
                return parent->child(i);
        return nullptr;
    }
    QTreeWidgetItem* Alias(const std::string& alias) const { return Child(Root(), alias); }
    // Null until the alias has been selected, because its tables are listed only then.
    QTreeWidgetItem* Table(const std::string& alias, const std::string& table) const
    {
        return Child(Alias(alias), table);
    }
    // Unlike Child, it needs a parent that is not null.
    static std::vector<std::string> Captions(const QTreeWidgetItem* parent)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < parent->childCount(); ++i)
            captions.push_back(parent->child(i)->text(0).toStdString());
        return captions;
    }
    QPoint OnCaption(const QTreeWidgetItem* node) const
    {
        const QRect cell = form->TreeView1->visualItemRect(node);
        // Six pixels in from the left edge hits the caption however short it is.
        return {cell.left() + 6, cell.center().y()};
    }
    QPoint OnButton(const QTreeWidgetItem* node) const
    {
        const QRect cell = form->TreeView1->visualItemRect(node);
        // The expand button lies in the indentation before the caption. With an indentation of 20
        // and a caption starting at 40, the point is at 30.
        return {cell.left() - form->TreeView1->indentation() / 2, cell.center().y()};
    }
    // The pointer moves over the tree's client area.
    void MoveMouse(const QPoint& point)
    {
        QWidget* area = form->TreeView1->viewport();
        // A plain move with no button held, delivered directly to the viewport and handled before
        // sendEvent returns.
        QMouseEvent move(QEvent::MouseMove, point, area->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
    }
    void ClickTree(const QPoint& point)
    {
        // The window's copy commands go by the node under the pointer, and a simulated click alone
        // sends no move, so the move comes first.
        MoveMouse(point);
        QTest::mouseClick(form->TreeView1->viewport(), Qt::LeftButton, {}, point);
    }
    void SelectAlias(const std::string& alias) { ClickTree(OnCaption(Alias(alias))); }
    void SelectTable(const std::string& alias, const std::string& table)
    {
        // Selecting the alias lists its tables; without it the lookup below would find nothing.
        SelectAlias(alias);
        // Leaves before OnCaption would be given a null node.
        ASSERT_NE(Table(alias, table), nullptr) << alias << "." << table;
        ClickTree(OnCaption(Table(alias, table)));
    }
    void PressOnTree(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(form->TreeView1, key, modifiers);
    }

    // --- the page
    bool DataPageShown() const
    {
        // Both are needed: the tab must be offered, and its page must be the one on display.
        return form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheet1)) &&
               form->TabSheet1->isVisible();
    }
    void ClickTitle(int column)
    {
        QHeaderView* header = form->DBGrid1->horizontalHeader();
        // The middle of the title, away from the borders that resize a column: a section at 100
        // that is 60 wide is clicked at 130. The viewport position allows for horizontal
        // scrolling.
        const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                           header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    }
    void ClickCell(int row, int column)
    {
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the grid itself.
        const QRect cell = form->DBGrid1->visualRect(form->DBGrid1->model()->index(row, column));
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The texts of a column as the grid shows them, top to bottom.
    std::vector<std::string> ColumnTexts(int column) const
    {
        std::vector<std::string> texts;
        const QAbstractItemModel* model = form->DBGrid1->model();
        // Covers only the rows the model holds now; a large table may have more to fetch.
        for (int row = 0; row < model->rowCount(); ++row)
            texts.push_back(model->index(row, column).data().toString().toStdString());
        return texts;
    }
    std::vector<std::string> ColumnTitles() const
    {
        std::vector<std::string> titles;
        for (int column = 0; column < form->DBGrid1->ColumnCount(); ++column)
            titles.push_back(form->DBGrid1->ColumnFieldName(column).toStdString());
        return titles;
    }
    std::vector<int> ColumnWidths() const
    {
        // One entry per column, so comparing two lists also compares the number of columns.
        std::vector<int> widths;
        for (int column = 0; column < form->DBGrid1->ColumnCount(); ++column)
            widths.push_back(form->DBGrid1->ColumnWidth(column));
        return widths;
    }
    // Replaces the field view's text as a user types it.
    void TypeInFieldView(const QString& text)
    {
        form->DBRichEdit1->setFocus();
        // With everything selected, the first key typed replaces the old text.
        form->DBRichEdit1->selectAll();
        QTest::keyClicks(form->DBRichEdit1, text);
    }

    // The clipboard belongs to the application and is not reset between tests; a test that expects
    // no copy sets a marker text first.
    static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
    static void SetClipboard(const std::string& text)
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }

    // Members are destroyed in reverse order, so the folders and databases outlast everything
    // below that uses them.
    testsupport::ConfigHome configHome;
    testsupport::TempFolder folder;
    testsupport::TestDatabase stock{StockSchema};
    testsupport::TestDatabase sales{SalesSchema};
    TktScriptedDialogs dialogs;
    // Declared after the dialogs it refers to, so it ends before they are destroyed.
    TktDialogsScope dialogsScope{dialogs};
    widgettest::ErrorBoxCatcher errorBox;
    // Created by Start and empty until then, as is the window.
    std::unique_ptr<TChild_DataModule> session;
    std::unique_ptr<TForm1> form;
};

} // namespace windowtest
