/*
 * Opens a test database with server access and proves, from the connection string and from the
 * server's own record of the attachment, that isql reaches it over TCP.
 */
#include "test_database.h"

#include <gtest/gtest.h>

using testsupport::TestDatabase;

TEST(TestDatabaseFixtureServer, ConnectsThroughLocalhost)
{
    TestDatabase db("CREATE TABLE T (X INTEGER);", TestDatabase::Access::Server);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(db.location().rfind("localhost:/", 0), 0u);
    db.isql("INSERT INTO T VALUES (42); COMMIT;");
    std::string out = db.isql("SET LIST ON; SELECT X, MON$REMOTE_PROTOCOL AS PROTO FROM T CROSS JOIN MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION;");
    EXPECT_NE(out.find("42"), std::string::npos) << out;
    EXPECT_NE(out.find("TCP"), std::string::npos) << "connection goes through the server: " << out;
}
