// What a new user meets in Sqlbench: no aliases, adding one, the alias chosen
// last, a script given to Run Query, and the export's proposed file names.
#include "sqlbench_fixture.h"

#include "../gui/modal.h"
#include "AddDatabaseDialog.h"
#include "ExportFileName.h"

#include <QLineEdit>
#include <QStatusBar>

namespace {

using sqlbenchtest::SqlbenchWindow;
using testsupport::TestDatabase;

// Status reads through the form, so it may be called only after Start has created the window.
class SqlbenchStart : public SqlbenchWindow {
protected:
    QString Status() const { return form->statusBar()->currentMessage(); }
    std::string AliasFile() const { return folder.file("Firebird_Aliases.ini"); }
};

TEST_F(SqlbenchStart, WithNoAliasesTheStatusLineSaysHowToAddOneAndTheBoxNamesTheFile)
{
    Start("");
    EXPECT_EQ(form->Database_ComboBox->count(), 0);
    EXPECT_EQ(Status(), "No databases yet: click \"Add Database…\" to add one");
    EXPECT_EQ(form->Database_ComboBox->toolTip(), QString::fromStdString("Aliases from " + AliasFile()));
}

TEST_F(SqlbenchStart, AnAliasAddedThroughTheDialogIsChosenAndTheFileKeepsItsOtherLines)
{
    TestDatabase db("CREATE TABLE T (ID INTEGER);");
    // The comment line, the existing alias and the second section are what a careless rewrite of
    // the file would lose.
    Start("; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n\r\n[Other]\r\nKey = 1\r\n");
    // The handler is registered before the click, because the click opens the modal dialog and the
    // handler has to fill it in while it is open.
    guitest::OnNextModal<gui::TAddDatabaseDialog>([&](gui::TAddDatabaseDialog& dialog) {
        QTest::keyClicks(dialog.Location_Edit, db.location().c_str());
        dialog.Alias_Edit->setText("parts");
        QTest::mouseClick(dialog.Add_Button, Qt::LeftButton);
    });
    QTest::mouseClick(form->AddDatabase_UIButton, Qt::LeftButton);
    EXPECT_EQ(form->Database_ComboBox->currentText(), "parts");
    // The new alias goes directly after the last entry of [Databases], before the blank line that
    // separates the next section, and the line ends stay CRLF.
    EXPECT_EQ(testsupport::readFile(AliasFile()), "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\nparts = " +
                                                      db.location() + "\r\n\r\n[Other]\r\nKey = 1\r\n");
    // The alias works at once, without restarting the window; T is empty, hence "0".
    Run("parts", "select count(*) from T");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(Cell(0, 0), "0");
}

TEST_F(SqlbenchStart, TheAliasUsedLastIsChosenAtTheNextStart)
{
    TestDatabase one, two;
    const std::string aliases = "[Databases]\r\none = " + one.location() + "\r\ntwo = " + two.location() + "\r\n";
    Start(aliases);
    // With no earlier use to go by, the first alias listed is chosen.
    EXPECT_EQ(form->Database_ComboBox->currentText(), "one");
    Run("two", "select 1 from RDB$DATABASE");
    ASSERT_TRUE(errors.empty()) << errors.front();
    form.reset();
    session.reset();
    // The second start gets the file's present text rather than the original string, so whatever
    // the first window wrote there is kept.
    Start(testsupport::readFile(AliasFile()));
    EXPECT_EQ(form->Database_ComboBox->currentText(), "two");
}

TEST_F(SqlbenchStart, RunQueryOnATextWithSetTermPointsToRunScript)
{
    TestDatabase db;
    Start("[Databases]\r\nstock = " + db.location() + "\r\n");
    // SET TERM is a command of script tools and not SQL the server understands. The window answers
    // with a hint instead of sending the text, so no error appears and the procedure is not
    // created.
    Run("stock", "SET TERM ^ ;\ncreate procedure P as begin end^\nSET TERM ; ^");
    EXPECT_EQ(Status(), "The text holds SET TERM: run it as a script with Run Script (F9)");
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Firebird stores unquoted names in upper case, so P would be found if it had been created.
    EXPECT_EQ(sqlbenchtest::ReadFromSecondConnection(
                  db.location(), "select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'P'"),
              "0");
}

TEST(SqlbenchExportName, ProposesTheTableOrResultAndAddsTheChosenFormatsExtension)
{
    // Quotes around a table name are removed and its spaces kept; a text without a table, even an
    // empty one, falls back to "result".
    const struct {
        const char* sql;
        const char* proposed;
    } proposals[] = {
        {"select * from PARTS where ID > 1", "PARTS.csv"},
        {"SELECT a FROM \"Odd Name\"", "Odd Name.csv"},
        {"select 1 + 1", "result.csv"},
        {"", "result.csv"},
    };
    for (const auto& c : proposals)
        EXPECT_EQ(ProposedExportName(c.sql), c.proposed) << c.sql;
    // The first pattern of the filter supplies the extension, so "(*.tsv *.txt)" gives .tsv. An
    // extension already typed wins over the filter, and an empty name, as from a cancelled dialog,
    // stays empty.
    const struct {
        const char* typed;
        const char* filter;
        const char* name;
    } names[] = {
        {"/tmp/parts", "CSV (*.csv)", "/tmp/parts.csv"},
        {"/tmp/parts", "Tab-separated (*.tsv *.txt)", "/tmp/parts.tsv"},
        {"/tmp/parts.txt", "CSV (*.csv)", "/tmp/parts.txt"},
        {"", "CSV (*.csv)", ""},
    };
    for (const auto& c : names)
        EXPECT_EQ(WithFormatExtension(c.typed, c.filter), c.name) << c.typed;
}

} // namespace
