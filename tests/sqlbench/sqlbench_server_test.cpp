// Sqlbench's window on a database of the local server that is restarted
// under the open connection, or whose connection an administrator ends.
#include "sqlbench_fixture.h"

#include <QStatusBar>

#include <cstdlib>
#include <functional>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// The same statement runs twice after the restart. The first run finds the connection dead and
// leaves an empty grid and a closed connection without an error; the second opens a new connection
// and gets its row.
TEST_F(SqlbenchWindow, AfterALostConnectionTheFirstClickShowsNothingAndTheNextRunsTheText)
{
    TestDatabase db(PartsSchema, TestDatabase::Access::Server);
    // The login has to be on the session's database before the first Run connects.
    Start("[Databases]\r\nRemote = " + db.location() + "\r\n", [](TChild_DataModule& session) {
        const testsupport::ServerCredentials login = testsupport::serverCredentials();
        session.IBDatabase_Basic->SetUserName(login.user);
        session.IBDatabase_Basic->SetPassword(login.password);
    });
    Run("Remote", "select * from PARTS");
    ASSERT_EQ(GridRows(), 3);

    // Adjacent literals are joined at compile time, so SUITE_SOURCE_DIR must be a macro that
    // expands to a string literal. The script's standard output is dropped, while its error output
    // still reaches the test log.
    const std::string restart = "bash " SUITE_SOURCE_DIR "/scripts/firebird-server.sh restart >/dev/null";
    // Had the restart failed, the old connection could still be alive and the checks below would
    // mean nothing, so the test stops here.
    ASSERT_EQ(std::system(restart.c_str()), 0);

    Run("Remote", "select NAME from PARTS where ID = 2");
    EXPECT_TRUE(errors.empty()) << errors.front();
    // ID 2 exists, so zero rows means the statement was not quietly repeated on a new connection.
    EXPECT_EQ(GridRows(), 0);
    EXPECT_FALSE(session->IBDatabase_Basic->Connected());

    Run("Remote", "select NAME from PARTS where ID = 2");
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "nut");
}

TEST_F(SqlbenchWindow, ALongStatementOnTheServerIsCancelledByEscapeAndTheConnectionGoesOn)
{
    TestDatabase db(PartsSchema, TestDatabase::Access::Server);
    Start("[Databases]\r\nRemote = " + db.location() + "\r\n", [](TChild_DataModule& session) {
        const testsupport::ServerCredentials login = testsupport::serverCredentials();
        session.IBDatabase_Basic->SetUserName(login.user);
        session.IBDatabase_Basic->SetPassword(login.password);
    });
    // The loop counts to 900 billion, far beyond what can finish during the test, and it touches
    // no table. It therefore ends by being cancelled.
    Type("Remote", "execute block as declare N bigint = 0; begin while (N < 900000000000) do N = N + 1; end");
    QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
    QTest::qWait(300); // the statement is under way on the server
    // If the statement had already failed or ended, the Escape below would prove nothing.
    ASSERT_TRUE(form->Running());
    QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_Escape);
    WaitUntilIdle();
    EXPECT_EQ(form->statusBar()->currentMessage(), "Cancelled; nothing was committed");
    EXPECT_TRUE(errors.empty()) << errors.front();
    // State 1 marks a statement that is executing. This query begins with "select", so it does not
    // count itself, and a result of 0 means the loop has stopped on the server too. That it runs
    // at all shows the connection outlived the cancelling.
    Run("Remote", "select count(*) from MON$STATEMENTS where MON$STATE = 1 and MON$SQL_TEXT starting with 'execute block'");
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "0");
}

// A connection of the server's administrator to the database.
struct TAdministrator {
    // Name and login are set before Open, which needs them. The query is then tied to both the
    // database and the transaction.
    explicit TAdministrator(const std::string& location)
    {
        const testsupport::ServerCredentials login = testsupport::serverCredentials();
        Database.SetDatabaseName(location);
        Database.SetUserName(login.user);
        Database.SetPassword(login.password);
        Database.Open();
        Transaction.SetDefaultDatabase(&Database);
        Query.SetDatabase(&Database);
        Query.SetTransaction(&Transaction);
    }
    // Ends every other connection to the database.
    void EndOtherConnections()
    {
        // In Firebird, deleting a row of MON$ATTACHMENTS disconnects that attachment. The
        // conditions spare this connection, which is needed again for Read, and the server's own
        // system attachments.
        Query.SetSQL("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection and MON$SYSTEM_FLAG = 0");
        Query.ExecSQL();
        Transaction.Commit();
    }
    // Returns the first field of the first row, so the statement must yield at least one row. The
    // value is taken before Commit ends the transaction it was read in, and the next Read begins
    // afresh.
    std::string Read(const std::string& sql)
    {
        Query.SetSQL(sql);
        Query.Open();
        const std::string value = Query.Fields(0).AsString();
        Transaction.Commit();
        return value;
    }
    // Members are destroyed in reverse order: the query goes first, then the transaction, then the
    // database they both point to.
    TIBDatabase Database;
    TIBTransaction Transaction;
    TIBQuery Query;
};

// Held work on a connection that was lost is gone: whatever ends it says
// that it was not committed, and the window closes.
TEST_F(SqlbenchWindow, HeldWorkOnALostConnectionIsSaidLostAndTheWindowCloses)
{
    using TEnd = TTransactionBar::TEnd;
    const char* const lost = "The connection was lost: the open transaction (1 statement, 1 row changed) was not committed";
    // In the third case the work is already gone when the window closes, so the answer Cancel
    // should not be asked for.
    const struct {
        const char* how;
        TEnd answer;           // to the question on closing
        bool commitFirst;      // the Commit button before closing
    } cases[] = {
        {"commit on closing", TEnd::Commit, false},
        {"rollback on closing", TEnd::Rollback, false},
        {"the Commit button", TEnd::Cancel, true},
    };
    // Each round builds its own database, window and administrator, since ending the connections
    // spoils them for the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TestDatabase db(PartsSchema, TestDatabase::Access::Server);
        Start("[Databases]\r\nRemote = " + db.location() + "\r\n", [](TChild_DataModule& session) {
            const testsupport::ServerCredentials login = testsupport::serverCredentials();
            session.IBDatabase_Basic->SetUserName(login.user);
            session.IBDatabase_Basic->SetPassword(login.password);
        });
        // Index 1 selects the mode in which a run leaves its transaction open, as HoldsWork
        // confirms after the update.
        form->TransactionBar->TransactionMode_ComboBox->setCurrentIndex(1);
        Run("Remote", "update PARTS set NOTE = 'held' where ID = 1");
        ASSERT_TRUE(form->Transaction->HoldsWork());
        TAdministrator administrator(db.location());
        administrator.EndOtherConnections();
        bool asked = false;
        // Answers in place of the user and records that the question came up. The captured locals
        // outlive the form, which is reset at the end of the round.
        form->TransactionBar->AskEnd = [&](const QString&) {
            asked = true;
            return c.answer;
        };
        if (c.commitFirst) {
            Click(form->TransactionBar->Commit_UIButton);
            EXPECT_EQ(form->statusBar()->currentMessage(), lost);
            EXPECT_EQ(form->TransactionBar->Transaction_UILabel->text(), "No open transaction");
        }
        EXPECT_TRUE(form->close());
        EXPECT_EQ(asked, !c.commitFirst);
        // The loss is reported once in each case; after the Commit button has reported it, closing
        // adds no second message.
        EXPECT_EQ(errors, std::vector<std::string>{lost});
        // NOTE of part 1 starts as null, which coalesce turns into "-". A committed update would
        // give "held" instead.
        EXPECT_EQ(administrator.Read("select coalesce(NOTE, '-') from PARTS where ID = 1"), "-");
        // The fixture's members carry over between rounds, so a message left here would fail the
        // next comparison. The form goes before the session it works on.
        errors.clear();
        form.reset();
        session.reset();
    }
}

} // namespace
