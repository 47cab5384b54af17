// The data grid when reading further rows fails: the server is restarted
// under an open result.
#include "DBGrid.h"
#include "ErrorBox.h"

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "test_database.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testsupport::TestDatabase;

// The table has far more rows than the grid reads at first, so the result is still open when the
// server restarts. The next reads use up what the client already holds and then fail.
TEST(GuiGridOnServer, AFailedReadGoesToTheErrorBoxOnceAndStopsFetching)
{
    TestDatabase db("CREATE TABLE BIG (N INTEGER, PAD VARCHAR(200));"
                    "SET TERM ^ ;"
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 50000) DO BEGIN "
                    "INSERT INTO BIG VALUES (:I, LPAD('', 200, 'x')); I = I + 1; END END^"
                    "SET TERM ; ^",
                    TestDatabase::Access::Server);
    const testsupport::ServerCredentials login = testsupport::serverCredentials();
    TIBDatabase database;
    database.SetDatabaseName(db.location());
    database.SetUserName(login.user);
    database.SetPassword(login.password);
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&database);
    TIBQuery query;
    query.SetDatabase(&database);
    query.SetTransaction(&transaction);
    query.SetSQL("select * from BIG");
    query.Open();
    TDataSource source(&query);

    std::vector<std::string> errors;
    // The sink writes to a local vector, so the previous sink has to be put back before the test
    // returns.
    gui::ErrorSink previous = gui::SetErrorSink([&](const QString&, const QString& message) {
        errors.push_back(message.toStdString());
    });
    gui::TDBGrid grid;
    grid.resize(300, 300);
    grid.SetDataSource(&source);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    const std::string restart = "bash " SUITE_SOURCE_DIR "/scripts/firebird-server.sh restart >/dev/null";
    // The test goes on only if the script reports success; without a restart the reads would
    // simply continue.
    ASSERT_EQ(std::system(restart.c_str()), 0);

    // Rows the client had already received may still arrive; then the read fails.
    for (int i = 0; i < 60 && errors.empty(); ++i) {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QTest::qWait(5);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    // Fewer rows than the table holds shows that the read broke off rather than reaching the end.
    EXPECT_LT(grid.model()->rowCount(), 50000);
    // After the failure the model offers no more rows, so the view does not try again. The scroll
    // below confirms that no second error is reported.
    EXPECT_FALSE(grid.model()->canFetchMore({}));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QTest::qWait(20);
    EXPECT_EQ(errors.size(), 1u) << "no second attempt";
    gui::SetErrorSink(previous);
}

} // namespace
