// Dbscope's window: the filter bar, the sort arrow and F5.
#include "small_tmpfs.h"
#include "window_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>

#include <algorithm>
#include <functional>

namespace {

using windowtest::DbscopeWindow;

// Title colours the tests compare with: green on a title sorted descending in query mode, blue on
// a title sorted in table mode, that is with Allow Edits checked.
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);

class DbscopeFilter : public DbscopeWindow {
protected:
    // Runs and commits each statement on a connection of its own.
    void Execute(const std::vector<std::string>& statements)
    {
        // The connection lives for this call. Each statement is committed before the next one
        // runs, because Firebird lets a new table be filled only after the transaction that
        // created it has committed.
        widgettest::Connection other(stock.location());
        for (const std::string& sql : statements) {
            other.Query.SetSQL(sql);
            other.Query.ExecSQL();
            other.Transaction.Commit();
        }
    }
    // Makes the window the active one, for tests that press shortcuts or look at the keyboard
    // focus. A failed assertion leaves this helper but not the calling test, which then goes on.
    void Activate()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Chooses the filter column ("" for all columns) and types the text, then
    // waits for the pause after typing to end.
    void Filter(const std::string& column, const QString& text)
    {
        QComboBox* chooser = form->FilterColumn_ComboBox;
        // Entry 0 stands for all columns. A title that is not in the list gives -1 from findText,
        // and the assertion below then stops the helper with the column's name.
        chooser->setCurrentIndex(column.empty() ? 0 : chooser->findText(QString::fromStdString(column)));
        ASSERT_GE(chooser->currentIndex(), 0) << column;
        form->Filter_Edit->setFocus();
        // The old text is selected so that the typed one replaces it instead of being appended.
        form->Filter_Edit->selectAll();
        // Typing an empty string would send no key at all and leave the old text in place, so the
        // selection is deleted with Backspace instead.
        if (text.isEmpty())
            QTest::keyClick(form->Filter_Edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(form->Filter_Edit, text);
        ASSERT_TRUE(form->FilterTimer->isActive()) << "the filter waits for a pause";
        // Both conditions are needed. While the timer still runs, no filter is running yet, and
        // once it has stopped, the reading may still be going on. The wait gives up after Qt's
        // default of five seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->FilterTimer->isActive() && !form->FilterRunning(); }));
    }
    // Position of the title among the grid's columns. A name that is not there gives the number of
    // columns, one past the last valid index, and no failure of its own.
    int Column(const std::string& name) const
    {
        const std::vector<std::string> titles = ColumnTitles();
        return static_cast<int>(std::find(titles.begin(), titles.end(), name) - titles.begin());
    }
    std::vector<std::string> Names() const { return ColumnTexts(Column("NAME")); }
    std::string Status() const { return form->StatusBar1->currentMessage().toStdString(); }
};

TEST_F(DbscopeFilter, TheSortedTitleShowsAnArrowInBothModes)
{
    Start();
    SelectTable("stock", "COLOURS");
    // -1 means that no title carries an arrow, as before the first click.
    EXPECT_EQ(form->DBGrid1->SortArrowColumn(), -1);
    // In query mode each click on the same title turns the order round: ascending, descending,
    // then ascending again.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder}) {
        ClickTitle(1);
        EXPECT_EQ(form->DBGrid1->SortArrowColumn(), 1);
        EXPECT_EQ(form->DBGrid1->SortArrowOrder(), order);
    }
    form->Refresh_UIButton->click();
    EXPECT_EQ(form->DBGrid1->SortArrowColumn(), 1) << "reloaded in its order";
    form->Allow_Edits_CheckBox->click();
    // In table mode the second click on the title must change nothing: the order stays ascending
    // and the title stays blue.
    for (int click = 0; click < 2; ++click) {
        ClickTitle(2);
        EXPECT_EQ(form->DBGrid1->SortArrowColumn(), 2);
        EXPECT_EQ(form->DBGrid1->SortArrowOrder(), Qt::AscendingOrder);
        EXPECT_EQ(form->DBGrid1->TitleColor(2), Blue);
    }
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeFilter, F5ReloadsTheTableAsRefreshDoes)
{
    Start();
    SelectTable("stock", "COLOURS");
    Activate();
    Execute({"insert into COLOURS values (5, 'violet', 'cold')"});
    // The new row is committed by now, but the grid still shows the four it read before. This
    // makes sure that the fifth name below comes from F5 and not from the insert itself.
    EXPECT_EQ(Names().size(), 4u);
    QTest::keyClick(form->DBGrid1, Qt::Key_F5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"red", "blue", "green", "amber", "violet"}));
}

// One filter to type and the names expected to remain, in the table's own order. An empty column
// means all columns.
struct FilterCase {
    std::string column;
    QString text;
    std::vector<std::string> names;
};

TEST_F(DbscopeFilter, FiltersByTextNumberAndAllColumnsInBothModes)
{
    // COLOURS has ID, NAME and SHADE. "RE" is found in red and green, "WaRm" in the SHADE of red
    // and amber, and "e" in all four names. The empty text comes last, so each round leaves the
    // whole table for the next.
    const std::vector<FilterCase> cases{
        {"NAME", "RE", {"red", "green"}},       // CONTAINING, any case
        {"ID", "3", {"green"}},                 // equality, converted by the database
        {"", "WaRm", {"red", "amber"}},         // any text column
        {"", "e", {"red", "blue", "green", "amber"}},
        {"SHADE", "", {"red", "blue", "green", "amber"}}, // empty: the whole table
    };
    Start();
    SelectTable("stock", "COLOURS");
    Activate();
    QTest::keyClick(form->DBGrid1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Filter_Edit) << "Ctrl+F";
    // Query mode has to come first, since the click on the box switches to table mode and nothing
    // in the loop switches back.
    for (const bool tableMode : {false, true}) {
        if (tableMode)
            form->Allow_Edits_CheckBox->click();
        // Quick reopenings finish at once; with no wait every one ends on the worker.
        for (const int quickWait : {50, 0}) {
            // The same cases must give the same rows whichever way the reopening ends, so each
            // mode is run with both waits.
            form->FilterReopen->QuickWaitMs = quickWait;
            for (const FilterCase& c : cases) {
                Filter(c.column, c.text);
                EXPECT_EQ(Names(), c.names) << c.column << " " << c.text.toStdString() << " table mode " << tableMode
                                            << " quick wait " << quickWait;
            }
        }
    }
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeFilter, ALongFilterReadsWhileTheWindowGoesOnAndAnotherTableStopsIt)
{
    // 200,000 rows, with IDs 0 to 199999, are meant to keep the filter reading long enough for the
    // checks made in the middle of it. One execute block inserts them without a round trip for
    // each row.
    Execute({"create table BIG (ID integer not null primary key, NAME varchar(20))",
             "execute block as declare i integer = 0; begin while (i < 200000) do begin "
             "insert into BIG values (:i, 'row ' || :i); i = i + 1; end end"});
    Start();
    SelectTable("stock", "BIG");
    // With no quick wait the reopening goes to the worker, which gives the test a running filter
    // to look at.
    form->FilterReopen->QuickWaitMs = 0;
    // The timer can fire only while the window's event loop turns, so its ticks show that the
    // window is not blocked by the reading.
    QTimer ticks;
    int ticked = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++ticked; });
    ticks.start(1);
    // The first round lets the filter finish and checks its rows. The second leaves the loop with
    // its filter still running, for the change of table below to stop.
    for (const bool another : {false, true}) {
        form->FilterColumn_ComboBox->setCurrentIndex(form->FilterColumn_ComboBox->findText("NAME"));
        form->Filter_Edit->setText(another ? "1234" : "12345");
        // Waits for the end of the typing pause alone, not for the filter, because the next checks
        // need it still running.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->FilterTimer->isActive(); }));
        ASSERT_TRUE(form->FilterRunning());
        EXPECT_EQ(Status(), "Filtering…");
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), 0) << "no rows are read from the grid meanwhile";
        if (another)
            break;
        // The wait for the typing pause has already let the timer tick, so the count starts again
        // from zero to cover just the time of the reading.
        ticked = 0;
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->FilterRunning(); }));
        EXPECT_GT(ticked, 0) << "the window's events went on";
        // 12345, 112345 and 123450 to 123459, in the table's order
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), 12);
        // The rows come in the order of their IDs, so 12345 stands before 112345 and 123450.
        // 212345 would match too, but the IDs end at 199999.
        EXPECT_EQ(Names().front(), "row 12345");
        EXPECT_EQ(Status(), "");
    }
    SelectTable("stock", "COLOURS");
    // Checked without a further wait: once the other table is selected, the old filter must have
    // ended, or its late result could replace the new table's rows.
    EXPECT_FALSE(form->FilterRunning());
    EXPECT_EQ(Names(), (std::vector<std::string>{"red", "blue", "green", "amber"}));
    EXPECT_EQ(form->Filter_Edit->text(), "");
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(errorBox.Messages.empty());
}

// Refresh, F5 and the Allow Edits box stop a filter that is still reading
// before the table's transaction is committed and the table reopened.
TEST_F(DbscopeFilter, RefreshF5AndAllowEditsStopAFilterThatIsStillReading)
{
    Execute({"create table BIG (ID integer not null primary key, NAME varchar(20))",
             "execute block as declare i integer = 0; begin while (i < 300000) do begin "
             "insert into BIG values (:i, 'row ' || :i); i = i + 1; end end"});
    Start();
    SelectTable("stock", "BIG");
    Activate();
    form->Allow_Edits_CheckBox->setChecked(true);
    form->FilterReopen->QuickWaitMs = 0;
    // The order of the cases matters. Each one asserts that Allow Edits is checked, and the last
    // one unchecks it, so that one cannot be moved forward.
    const struct {
        const char* how;
        std::function<void()> press;
    } cases[] = {
        {"Refresh", [this] { QTest::mouseClick(form->Refresh_UIButton, Qt::LeftButton); }},
        {"F5", [this] { QTest::keyClick(form.get(), Qt::Key_F5); }},
        {"Allow Edits", [this] { QTest::mouseClick(form->Allow_Edits_CheckBox, Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(form->Allow_Edits_CheckBox->isChecked());
        // The text matches no row, so the whole table has to be read before the filter can end.
        // Naming the case in it makes the text differ each time, which starts the typing pause
        // anew.
        form->Filter_Edit->setText(QStringLiteral("no such row, by %1").arg(c.how));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->FilterTimer->isActive(); }));
        ASSERT_TRUE(form->FilterRunning());
        ASSERT_EQ(Status(), "Filtering…");
        c.press();
        // The button or key may reopen the table with the same filter, so the end is waited for
        // here. No row matches, so the grid is empty whether or not the filter was read a second
        // time.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->FilterRunning(); }));
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), 0);
        EXPECT_EQ(ColumnTitles(), (std::vector<std::string>{"ID", "NAME"}));
        // Google Test evaluates the streamed part only when the assertion fails. The list then
        // holds at least one message, so front() is not called on an empty list.
        EXPECT_TRUE(errorBox.Messages.empty()) << errorBox.Messages.front();
    }
    EXPECT_FALSE(form->Allow_Edits_CheckBox->isChecked());
    // With the filter emptied the rows must come back, which shows that the table is still open
    // and usable after the three interruptions.
    Filter("", "");
    EXPECT_GT(form->DBGrid1->model()->rowCount(), 0);
}

// A value that a column's character set cannot hold matches nothing in that
// column, and a date column is filtered by its text; the grid keeps its titles.
TEST_F(DbscopeFilter, AValueAColumnCannotHoldMatchesNothingAndADateMatchesByItsText)
{
    // WIN1252 has the euro sign and ISO8859_1 has not, while é exists in both. L therefore cannot
    // hold the value of the "€" cases, but W can.
    Execute({"create table MIXED (ID integer not null primary key, W varchar(10) character set WIN1252, "
             "L varchar(10) character set ISO8859_1, SOLD date)",
             "insert into MIXED values (1, '€ sign', 'plain', '1993-02-14')",
             "insert into MIXED values (2, 'none', 'café', '1994-03-01')"});
    Start();
    SelectTable("stock", "MIXED");
    // "€" over all columns must still find row 1 through W, although L cannot hold it. Asked of L
    // alone, it finds nothing. The dates match by a part of their text: "-03-" is found in
    // 1994-03-01, which is row 2.
    const struct {
        const char* column;
        const char* text;
        std::vector<std::string> ids;
    } cases[] = {
        {"", "€", {"1"}},        {"", "é", {"2"}},           {"L", "€", {}},
        {"SOLD", "1993-02", {"1"}}, {"SOLD", "-03-", {"2"}}, {"SOLD", "1993-02-14", {"1"}},
    };
    for (const bool edits : {false, true}) {
        form->Allow_Edits_CheckBox->setChecked(edits);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.column) + " " + c.text + (edits ? " (table mode)" : ""));
            // Set as pasted: the test's key presses are ASCII only.
            QComboBox* chooser = form->FilterColumn_ComboBox;
            chooser->setCurrentIndex(std::string(c.column).empty() ? 0 : chooser->findText(c.column));
            form->Filter_Edit->setText(QString::fromUtf8(c.text));
            ASSERT_TRUE(QTest::qWaitFor([this] { return !form->FilterTimer->isActive() && !form->FilterRunning(); }));
            EXPECT_EQ(ColumnTexts(Column("ID")), c.ids);
            EXPECT_EQ(ColumnTitles(), (std::vector<std::string>{"ID", "W", "L", "SOLD"}));
            // A value the column cannot hold is an ordinary search without a match, so no message
            // appears, unlike the text "abc" typed for a number column.
            EXPECT_EQ(Status(), "");
        }
        // Leaves the box empty, so that the switch to table mode starts from the whole table.
        Filter("", "");
    }
    EXPECT_TRUE(errorBox.Messages.empty()) << errorBox.Messages.front();
}

TEST_F(DbscopeFilter, TheSortStaysWhenTheFilterChanges)
{
    Start();
    SelectTable("stock", "COLOURS");
    ClickTitle(1); // ascending
    ClickTitle(1); // descending
    // All four names contain an "e", so the filter drops no row and a wrong order cannot be hidden
    // by a missing one.
    Filter("NAME", "e");
    EXPECT_EQ(Names(), (std::vector<std::string>{"red", "green", "blue", "amber"}));
    EXPECT_EQ(form->DBGrid1->TitleColor(1), Green);
    EXPECT_EQ(form->DBGrid1->SortArrowColumn(), 1);
    EXPECT_EQ(form->DBGrid1->SortArrowOrder(), Qt::DescendingOrder);

    form->Allow_Edits_CheckBox->click();
    ClickTitle(2);
    // "re" is found in red and green. Sorted by SHADE, green (cold) comes before red (warm), the
    // reverse of the table's own order.
    Filter("", "re");
    EXPECT_EQ(Names(), (std::vector<std::string>{"green", "red"})) << "SHADE cold, then warm";
    EXPECT_EQ(form->DBGrid1->TitleColor(2), Blue);
    EXPECT_EQ(form->DBGrid1->SortArrowColumn(), 2);
}

TEST_F(DbscopeFilter, StoredAndDraggedColumnWidthsStayWhileTheFilterChanges)
{
    Start();
    SelectTable("stock", "COLOURS");
    QHeaderView* header = form->DBGrid1->horizontalHeader();
    const int column = Column("NAME");
    // The title's right edge dragged to the right by the pointer.
    const auto drag = [&](int by) {
        const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                          header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(header->viewport(), edge + QPoint(by, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(by, 0));
        return form->DBGrid1->ColumnWidth(column);
    };
    const int before = form->DBGrid1->ColumnWidth(column);
    const int stored = drag(60);
    // Half of the 60 pixels is enough here: the test needs a width clearly different from the
    // first one, not an exact distance.
    ASSERT_GT(stored, before + 30);
    form->Save_Column_Widths_UIButton->click();
    // Going to another table and back makes the grid take the saved width again instead of just
    // keeping the one on screen.
    SelectTable("stock", "ODD\"NAME");
    SelectTable("stock", "COLOURS");
    ASSERT_EQ(form->DBGrid1->ColumnWidth(column), stored);
    for (const bool tableMode : {false, true}) {
        if (tableMode)
            form->Allow_Edits_CheckBox->click();
        // The round before ended with a dragged width, so the stored one is set again before the
        // filter is tried in this mode.
        header->resizeSection(column, stored);
        Filter("NAME", "re");
        EXPECT_EQ(form->DBGrid1->ColumnWidth(column), stored) << "table mode " << tableMode;
        // This width is not saved. If a reopening took the stored width again, the checks below
        // would see the column jump back.
        const int dragged = drag(40);
        for (const QString& text : {QString("r"), QString()}) {
            Filter("NAME", text);
            EXPECT_EQ(form->DBGrid1->ColumnWidth(column), dragged) << text.toStdString() << " table mode " << tableMode;
        }
    }
}

TEST_F(DbscopeFilter, QuotesAndPercentSignsAreSearchedLiterally)
{
    // A doubled quote in SQL stands for one, so the names stored are: it's 100% done, its 100
    // done, and x' or '1'='1.
    Execute({"create table NOTES (ID integer not null primary key, NAME varchar(30))",
             "insert into NOTES values (1, 'it''s 100% done')",
             "insert into NOTES values (2, 'its 100 done')",
             "insert into NOTES values (3, 'x'' or ''1''=''1')"});
    Start();
    SelectTable("stock", "NOTES");
    Filter("", "'s 100%");
    EXPECT_EQ(Names(), std::vector<std::string>{"it's 100% done"});
    // Put unquoted into the statement, this text could close the string and make the condition
    // true for all rows. Searched as text, it is found in row 3 alone.
    Filter("NAME", "' or '1'='1");
    EXPECT_EQ(Names(), std::vector<std::string>{"x' or '1'='1"});
    // As a LIKE wildcard the percent sign would match all three rows. Taken literally, it is found
    // in row 1 alone.
    Filter("NAME", "%");
    EXPECT_EQ(Names(), std::vector<std::string>{"it's 100% done"});
}

TEST_F(DbscopeFilter, AValueTheDatabaseCannotConvertIsReportedInTheStatusLine)
{
    Start();
    SelectTable("stock", "COLOURS");
    for (const bool tableMode : {false, true}) {
        if (tableMode)
            form->Allow_Edits_CheckBox->click();
        // ID is compared as a number, and "abc" cannot be converted to one. The message goes to
        // the status line because an error box would interrupt the user in the middle of typing.
        Filter("ID", "abc");
        EXPECT_NE(Status().find("abc"), std::string::npos) << Status();
        EXPECT_TRUE(errorBox.Messages.empty());
        // A valid value typed next must bring back the rows and clear the message, so a failed
        // filter leaves nothing behind.
        Filter("ID", "2");
        EXPECT_EQ(Names(), std::vector<std::string>{"blue"});
        EXPECT_EQ(Status(), "");
    }
}

TEST_F(DbscopeFilter, APendingEditIsPostedBeforeTheFilterReopensTheTable)
{
    Start();
    SelectTable("stock", "COLOURS");
    form->Allow_Edits_CheckBox->click();
    Filter("SHADE", "warm");
    ASSERT_EQ(Names(), (std::vector<std::string>{"red", "amber"}));
    // Row 1 of the filtered grid is amber, since the filter on "warm" leaves red and amber.
    ClickCell(1, Column("NAME"));
    QTest::keyClick(form->DBGrid1, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(form->DBGrid1->OpenEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // No Enter follows, so the new name is still in the open editor when the next filter is typed.
    QTest::keyClicks(editor, "orange");
    // "an" is found in orange but not in amber, so the row appears only if the edit reached the
    // database before the table was read again.
    Filter("NAME", "an");
    EXPECT_EQ(Names(), std::vector<std::string>{"orange"});
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeFilter, AnotherTableClearsTheFilter)
{
    Start();
    SelectTable("stock", "COLOURS");
    Filter("NAME", "blue");
    ASSERT_EQ(Names(), std::vector<std::string>{"blue"});
    SelectTable("sales", "ORDERS");
    EXPECT_TRUE(form->Filter_Edit->text().isEmpty());
    // The chooser is filled anew for each table; a column left over from COLOURS would show up in
    // this count.
    EXPECT_EQ(form->FilterColumn_ComboBox->count(), 3) << "all columns, ORDER_NO, CUSTOMER";
    SelectTable("stock", "COLOURS");
    EXPECT_EQ(Names().size(), 4u);
}

} // namespace

namespace {

class DbscopeCopy : public DbscopeFilter {
protected:
    // Selects a rectangle of cells: a click on one corner, then a click with Shift on the opposite
    // one. Rows and columns count from 0, and the second corner must be in view, because the click
    // goes to its place on the screen.
    void SelectCells(int fromRow, int fromColumn, int toRow, int toColumn)
    {
        ClickCell(fromRow, fromColumn);
        const QRect cell = form->DBGrid1->visualRect(form->DBGrid1->model()->index(toRow, toColumn));
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
    }
    std::string CopyKeys()
    {
        // A known text goes onto the clipboard first. If Ctrl+C copies nothing, the result is
        // "before" and not the leftover of an earlier copy that might look right.
        SetClipboard("before");
        QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
        return Clipboard();
    }
};

TEST_F(DbscopeCopy, CtrlCCopiesTheSelectedCellsTabSeparated)
{
    Execute({"create table T (ID integer not null primary key, A varchar(20), B varchar(20))",
             "insert into T values (1, 'plain', null)",
             "insert into T values (2, 'tab' || ascii_char(9) || 'and \"quote\"', '')",
             "insert into T values (3, 'x', 'y')"});
    Start();
    SelectTable("stock", "T");
    SelectCells(0, 1, 1, 2);
    // Each row ends with CR LF. The field holding a tab and quotes is put in quotes with its own
    // quotes doubled. NULL gives nothing between the separators and an empty text gives "", so the
    // two can be told apart.
    EXPECT_EQ(CopyKeys(), "plain\t\r\n\"tab\tand \"\"quote\"\"\"\t\"\"\r\n") << "NULL empty, an empty text \"\"";
    ClickCell(1, 0);
    EXPECT_EQ(CopyKeys(), "2") << "a single cell: its value alone";
    QTest::keyClick(form->DBGrid1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CopyKeys(), "ID\tA\tB\r\n1\tplain\t\r\n2\t\"tab\tand \"\"quote\"\"\"\t\"\"\r\n3\tx\ty\r\n")
        << "titles with all selected";
}

} // namespace

namespace {

class DbscopeExport : public DbscopeFilter {
protected:
    // Clicks Export..., answers the file dialog with the file and waits for the export to end.
    void ExportAs(const std::string& path)
    {
        // The answer is queued before the click, because the click opens the file dialog, which
        // then needs it.
        dialogs.QueueSaveFile(path);
        QTest::mouseClick(form->Export_UIButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->ExportRunning(); }, 120000));
    }
    // Takes a bare name in the test's folder. A string literal chooses this overload, while a
    // std::string goes to the one above as a full path.
    void ExportAs(const char* name) { ExportAs(folder.file(name)); }
    std::string Read(const std::string& name) const { return testsupport::readFile(folder.file(name)); }
};

TEST_F(DbscopeExport, WritesAllFilteredSortedRowsAsCsvOrTabSeparatedText)
{
    Execute({"create table T (ID integer not null primary key, A varchar(30), B varchar(10))",
             "insert into T values (1, 'comma, \"quoted\"', null)",
             "insert into T values (2, 'two' || ascii_char(13) || ascii_char(10) || 'lines', '')",
             "insert into T values (3, 'left out', 'x')",
             "insert into T values (4, 'plain', 'y')"});
    Start();
    SelectTable("stock", "T");
    ClickTitle(0);
    ClickTitle(0); // descending
    // "o" is found in the texts of rows 1, 2 and 3 but not in row 4 ("plain", "y"). With the
    // descending sort the file lists 3, 2, 1.
    Filter("", "o");
    ExportAs("t.csv");
    EXPECT_EQ(Read("t.csv"), "ID,A,B\r\n"
                             "3,left out,x\r\n"
                             "2,\"two\r\nlines\",\"\"\r\n"
                             "1,\"comma, \"\"quoted\"\"\",\r\n");
    Filter("A", "a");
    // "a" in column A leaves rows 1 and 4. In table mode the order is ascending, so row 1 comes
    // first in the file although the ID was sorted descending before.
    form->Allow_Edits_CheckBox->click();
    ExportAs("t.txt");
    EXPECT_EQ(Read("t.txt"), "ID\tA\tB\r\n1\t\"comma, \"\"quoted\"\"\"\t\r\n4\tplain\ty\r\n");
    EXPECT_EQ(Status(), "2 rows exported to " + folder.file("t.txt"));
    Filter("A", "plain");
    ExportAs("one.csv");
    EXPECT_EQ(Status(), "1 row exported to " + folder.file("one.csv"));
    EXPECT_TRUE(errorBox.Messages.empty());
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST_F(DbscopeExport, CancellingTheProgressDialogStopsTheExportAndRemovesTheFile)
{
    // Enough rows that the export is still running when the dialog is first shown.
    Execute({"create table BIG (ID integer not null primary key)",
             "execute block as declare i integer = 0; begin while (i < 100000) do begin "
             "insert into BIG values (:i); i = i + 1; end end"});
    Start();
    SelectTable("stock", "BIG");
    // Set before the export starts, since ExportAs returns only after its end. The timer fires
    // when the event loop next turns and presses the progress dialog's button while ExportAs is
    // under way.
    QTimer::singleShot(0, form.get(), [this] {
        auto* progress = form->findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    ExportAs("big.csv");
    EXPECT_FALSE(std::filesystem::exists(folder.file("big.csv")));
    EXPECT_EQ(Status(), "Export cancelled");
    // A second export to the same name must run to its end after the cancelled one. Its 100,001
    // line ends are the title line and 100,000 rows.
    ExportAs("big.csv");
    const std::string all = Read("big.csv");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 100001);
}

TEST_F(DbscopeExport, AnExportThatFailsMidwayLeavesThePreviousFileAndSaysWhy)
{
    // Row 3000 cannot be computed; the rows before it take some 300 KB.
    Execute({"create table BAD (ID integer not null primary key, TEXT varchar(100), "
             "D computed by (1000 / (ID - 3000)))",
             "execute block as declare i integer = 0; begin while (i < 5000) do begin "
             "insert into BAD values (:i, lpad('', 100, 'x')); i = i + 1; end end"});
    const SmallTmpfs disk(folder.file("disk"));
    // Mounting may not be permitted on the machine, so the test is skipped there instead of
    // failing.
    if (!disk.Mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    Start();
    SelectTable("stock", "BAD");
    const std::vector<std::pair<std::string, std::string>> cases{
        {folder.file("bad.csv"), "zero"},                    // the database fails at row 3000
        {disk.file("full.csv"), "No space left on device"}, // the disk fills up first
    };
    // Counts the entries in the file's folder. Compared before and after the export, the count
    // shows a temporary file under whatever name it was given.
    const auto filesBeside = [](const std::string& file) {
        const std::filesystem::directory_iterator folder(std::filesystem::path(file).parent_path());
        return std::distance(begin(folder), end(folder));
    };
    for (const auto& [file, reason] : cases) {
        // The earlier file is written before the count, so it is part of it. The failed export
        // must leave its content as well as the count unchanged.
        testsupport::writeFile(file, "previous\r\n");
        const auto before = filesBeside(file);
        ExportAs(file);
        EXPECT_EQ(testsupport::readFile(file), "previous\r\n") << file;
        EXPECT_EQ(filesBeside(file), before) << file << ": no temporary file is left";
        EXPECT_EQ(Status().rfind("The export failed: ", 0), 0u) << Status();
        EXPECT_NE(Status().find(reason), std::string::npos) << Status();
    }
    EXPECT_TRUE(errorBox.Messages.empty());
}

} // namespace

namespace {

class DbscopeRowCount : public DbscopeExport {
protected:
    std::string RowCount() const { return form->RowCount_Label->text().toStdString(); }
    void PressF6AndWait()
    {
        QTest::keyClick(form->DBGrid1, Qt::Key_F6);
        // The count must still be running right after the key press, so it does not hold up the
        // window. The wait that follows allows a minute for a big table.
        ASSERT_TRUE(form->RowCounter1->Running());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->RowCounter1->Running(); }, 60000));
    }
};

TEST_F(DbscopeRowCount, TheStatusLineTellsTheRowsReadAndOnF6TheFullCountWithTheFilter)
{
    // IDs 0 to 4999 give 2,500 even and 2,500 odd rows, so a count that left out the filter would
    // show 5,000 instead of 2,500.
    Execute({"create table BIG (ID integer not null primary key, KIND varchar(4))",
             "execute block as declare i integer = 0; begin while (i < 5000) do begin "
             "insert into BIG values (:i, iif(mod(:i, 2) = 0, 'even', 'odd')); i = i + 1; end end"});
    Start();
    SelectTable("stock", "COLOURS");
    EXPECT_EQ(RowCount(), "4 rows");
    SelectTable("stock", "BIG");
    Activate();
    EXPECT_NE(RowCount().find(" rows read, more to come"), std::string::npos) << RowCount();
    PressF6AndWait();
    EXPECT_NE(RowCount().find("; 5,000 in all"), std::string::npos) << RowCount();
    Filter("KIND", "EVEN");
    EXPECT_EQ(RowCount().find("in all"), std::string::npos) << "a reopening forgets the count";
    PressF6AndWait();
    EXPECT_NE(RowCount().find("; 2,500 in all"), std::string::npos) << RowCount();
    // The key is pressed again at each check, since one press need not reach the last row. Once
    // all are read, the label gives the exact number in place of "more to come".
    ASSERT_TRUE(QTest::qWaitFor([this] {
        QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier); // reads on to the end
        return RowCount() == "2,500 rows; 2,500 in all";
    })) << RowCount();
    Filter("ID", "7");
    PressF6AndWait();
    EXPECT_EQ(RowCount(), "1 row; 1 in all");
    // No ID is negative. An empty result is known in full at once, so "0 rows" appears without F6.
    Filter("ID", "-7");
    EXPECT_EQ(RowCount(), "0 rows");
    EXPECT_TRUE(errorBox.Messages.empty());
}

} // namespace

namespace {

TEST_F(DbscopeFilter, SizePositionAndSplittersComeBackAtTheNextStartWithTheRestOfTheIniFileKept)
{
    // A comment line, a stored column width and a section of another name stand for what the file
    // may already hold. Closing the window has to add its own section behind them.
    const std::string before = "; Dbscope settings\r\n[stock.COLOURS]\r\nID = 33\r\n\r\n[Other]\r\nKey = value\r\n";
    testsupport::writeFile(WidthFile(), before);
    Start();
    SelectTable("stock", "COLOURS");
    form->resize(1200, 600);
    form->move(30, 40);
    form->Splitter1->setSizes({250, 950});
    form->Splitter2->setSizes({300, 100});
    const QRect frame = form->geometry();
    // Read back instead of taken as 300, because a splitter fits the sizes it is given to the room
    // it has.
    const int grid = form->Splitter2->sizes().value(0);
    ASSERT_TRUE(form->close());
    const std::string after = testsupport::readFile(WidthFile());
    EXPECT_EQ(after.substr(0, before.size()), before) << "the other sections stay as they were";
    EXPECT_NE(after.find("[Dbscope Window]\r\n"), std::string::npos) << after;

    // The form was built on the session, so it is destroyed first. The second Start() then has to
    // take its sizes from the file.
    form.reset();
    session.reset();
    FreeFirebird_Location();
    Start();
    EXPECT_EQ(form->geometry(), frame);
    EXPECT_EQ(form->Splitter1->sizes().value(0), 250);
    SelectTable("stock", "COLOURS");
    // Compared after a table is selected, since the grid's height is restored when the grid is
    // first shown, not when the window opens.
    EXPECT_EQ(form->Splitter2->sizes().value(0), grid) << "when the grid is first shown";
}

} // namespace
