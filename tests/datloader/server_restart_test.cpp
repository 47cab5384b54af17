// A load through the local server while the server is restarted part-way:
// the run fails, and the rows its summary reports loaded are the rows in the
// table (one more when the restart hit a commit, whose outcome it names).

#include "process.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

using testsupport::ProcessResult;
using testsupport::TempFolder;
using testsupport::TestDatabase;

namespace {

// isql may print headings and blank lines around the value, so the count is tagged "rows=" and
// picked out by pattern. Output without the tag, such as an error while the server is down, gives
// -1, which the waiting loop below treats as too few rows.
long RowsIn(const TestDatabase& db)
{
    std::smatch match;
    const std::string out = db.isql("SELECT 'rows=' || COUNT(*) FROM ITEMS;");
    return std::regex_search(out, match, std::regex("rows=(\\d+)")) ? std::stol(match[1]) : -1;
}

TEST(DatloaderServerRestart, SummaryCountsExactlyTheRowsInTheTable)
{
    TestDatabase db("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));",
                    TestDatabase::Access::Server);
    // The program copy and its alias file share one folder, and the alias Test in the data file
    // leads to this test's database.
    TempFolder program;
    std::filesystem::copy_file(SUITE_BIN_DIR "/datloader", program.file("datloader"));
    testsupport::writeFile(program.file("Firebird_Aliases.ini"), "[Databases]\nTest = " + db.location() + "\n");
    std::string file = "[Database]\nalias = Test\n[ITEMS]\nID\tNAME\n";
    // 30000 records are meant to keep the load busy well after the first 300 rows appear, so that
    // the restart falls inside it.
    for (int id = 1; id <= 30000; ++id)
        file += std::to_string(id) + "\titem " + std::to_string(id) + "\n";
    testsupport::writeFile(program.file("items.dat"), file);

    const testsupport::ServerCredentials login = testsupport::serverCredentials();
    testsupport::ProcessOptions options;
    options.env = {{"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt},
                   {"ISC_USER", login.user}, {"ISC_PASSWORD", login.password}};
    // Runs the program on another thread, so that this one can watch the table and restart the
    // server; load.get() then waits for its exit.
    auto load = std::async(std::launch::async, [&] {
        return testsupport::runProcess(program.file("datloader"), {"/in", program.file("items.dat")}, options);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // This count comes from another connection, which sees committed rows only, so 300 means that
    // commits have already succeeded. After 60 seconds the loop ends whatever the count.
    while (RowsIn(db) < 300 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(std::system("bash " SUITE_SOURCE_DIR "/scripts/firebird-server.sh restart >/dev/null"), 0);
    const ProcessResult result = load.get();

    ASSERT_NE(result.exitCode, 0) << "the load ended before the restart: " << result.out;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.out, match, std::regex("ITEMS: (\\d+) rows? inserted or updated")))
        << result.out << result.err;
    const long reported = std::stol(match[1]);
    const long inTable = RowsIn(db);
    const bool unknown = result.out.find("loaded or not is unknown") != std::string::npos;
    // A connection lost during a commit leaves the client unable to tell whether the server
    // finished it. With 412 rows reported, 412 or 413 in the table are then both accepted;
    // otherwise the counts must be equal.
    if (unknown) {
        EXPECT_TRUE(inTable == reported || inTable == reported + 1) << inTable << " rows, " << result.out;
        EXPECT_NE(result.err.find("Whether this record was loaded is unknown"), std::string::npos) << result.err;
    } else {
        EXPECT_EQ(inTable, reported) << result.out << result.err;
        EXPECT_NE(result.out.find(", not loaded"), std::string::npos) << result.out;
    }
}

} // namespace
