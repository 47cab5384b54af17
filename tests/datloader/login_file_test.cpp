// Datloader unattended with a login file: it loads as that user with its
// role; a file its group may read is refused before anything is loaded.
#include "process.h"
#include "server_user.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

namespace {

using testsupport::ProcessResult;
using testsupport::TempFolder;
using testsupport::TestDatabase;

// The members are initialised in the order of their declaration, and that order is needed: clerk
// is created in db, and loginFile is a path inside program. The constructor body then uses all
// four.
class DatloaderLoginFile : public ::testing::Test {
protected:
    DatloaderLoginFile()
    {
        // The program is copied so that it shares a folder with the alias file written next, where
        // Test stands for this test's database.
        std::filesystem::copy_file(SUITE_BIN_DIR "/datloader", program.file("datloader"));
        testsupport::writeFile(program.file("Firebird_Aliases.ini"), "[Databases]\nTest = " + db.location() + "\n");
        testsupport::writeFile(program.file("items.dat"), "[Database]\nalias = Test\n[ITEMS]\nID\tNAME\n1\tone\n2\ttwo\n");
        testsupport::writeFile(loginFile, "# the loader's login\nuser=" + clerk.User + "\npassword=" + clerk.Password +
                                              "\nrole=" + clerk.Role + "\n");
    }
    // The mode is set just before the run, because the mode of a newly written file depends on the
    // process's umask.
    ProcessResult Load(mode_t loginMode)
    {
        ::chmod(loginFile.c_str(), loginMode);
        testsupport::ProcessOptions options;
        // ISC_USER and ISC_PASSWORD are where the Firebird client looks for a default login. They
        // are cleared so that the login has to come from the file.
        options.env = {{"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt},
                       {"ISC_USER", std::nullopt}, {"ISC_PASSWORD", std::nullopt}};
        return testsupport::runProcess(program.file("datloader"),
                                       {"/in", program.file("items.dat"), "/login", loginFile}, options);
    }
    // The label makes the count easy to find in isql's output, whatever headings surround it.
    std::string Rows() const { return db.isql("SELECT 'rows=' || COUNT(*) FROM ITEMS;"); }

    TestDatabase db{"CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));",
                    TestDatabase::Access::Server};
    testsupport::TServerUser clerk{db, "ALL ON ITEMS"}; // only through its role
    TempFolder program;
    const std::string loginFile = program.file("loader.login");
};

TEST_F(DatloaderLoginFile, LoadsAsTheFilesUserWithItsRole)
{
    const ProcessResult result = Load(0600);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(Rows().find("rows=2"), std::string::npos) << Rows();
    // The password must not appear in the output of a successful run either.
    EXPECT_EQ(result.out.find(clerk.Password), std::string::npos);
    EXPECT_EQ(result.err.find(clerk.Password), std::string::npos);
}

TEST_F(DatloaderLoginFile, AFileItsGroupMayReadIsRefusedAsAUsageErrorNamingFileAndMode)
{
    // The 4 in 0640 is the group's read permission; the 0600 of the other test gives access to the
    // owner alone.
    const ProcessResult result = Load(0640);
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_NE(result.err.find(loginFile), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("0640"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(clerk.Password), std::string::npos);
    // The data file and the login are the same as in the successful test, so the mode accounts for
    // the empty table.
    EXPECT_NE(Rows().find("rows=0"), std::string::npos) << Rows();
}

} // namespace
