// Sqlbench's settings file: where it is found, what it keeps.
#include "SqlbenchSettings.h"

#include "config_home.h"
#include "ktProcess.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Drives the settings object against two temporary folders, one standing for the program's own and
// one for the user's configuration. The fixture sets the program path and command line for the
// whole process, so its destructor has to put both back before another test runs. The tests write
// through one settings object, then compare the file byte for byte or read the value back through
// a new object.
class SqlbenchSettingsFile : public ::testing::Test {
protected:
    SqlbenchSettingsFile()
    {
        ktSetProgramPath(programs.file("sqlbench"));
        ktSetCommandLine(std::vector<std::string>{programs.file("sqlbench")});
    }
    ~SqlbenchSettingsFile() override
    {
        ktResetCommandLine();
        ktSetProgramPath("");
    }
    testsupport::TempFolder programs;
    testsupport::ConfigHome home;
};

TEST_F(SqlbenchSettingsFile, TheLastAliasIsKeptInThePerUserFileWhenNoneIsBesideTheProgram)
{
    // Each call builds a new object, so the alias read back later must have come from the file and
    // not from memory.
    EXPECT_EQ(TSqlbenchSettings().LastAlias(), "");
    TSqlbenchSettings().SetLastAlias("sales");
    EXPECT_EQ(readFile(home.file("sqlbench.ini")), "\r\n[Sqlbench]\r\nLastAlias = sales\r\n");
    EXPECT_EQ(TSqlbenchSettings().LastAlias(), "sales");
    EXPECT_FALSE(std::filesystem::exists(programs.file("sqlbench.ini")));
}

TEST_F(SqlbenchSettingsFile, TheTransactionModeIsKeptBesideTheLastAlias)
{
    EXPECT_FALSE(TSqlbenchSettings().ManualTransactions());
    TSqlbenchSettings().SetLastAlias("sales");
    TSqlbenchSettings().SetManualTransactions(true);
    // Names are padded to the longest in the section: "LastAlias" has 9 characters and
    // "TransactionMode" 15, so storing the second key also rewrites the first line with 6 more
    // spaces.
    EXPECT_EQ(readFile(home.file("sqlbench.ini")), "\r\n[Sqlbench]\r\nLastAlias       = sales\r\nTransactionMode = Manual\r\n");
    EXPECT_TRUE(TSqlbenchSettings().ManualTransactions());
    TSqlbenchSettings().SetManualTransactions(false);
    EXPECT_FALSE(TSqlbenchSettings().ManualTransactions());
}

TEST_F(SqlbenchSettingsFile, AFileBesideTheProgramWinsAndKeepsItsOtherSections)
{
    writeFile(programs.file("sqlbench.ini"), "; team settings\r\n[Other]\r\nKey = 1\r\n");
    TSqlbenchSettings settings;
    EXPECT_EQ(settings.FullPath(), programs.file("sqlbench.ini"));
    settings.SetLastAlias("stock");
    // The missing section goes at the end after a blank line, while the comment and [Other] stay
    // byte for byte.
    EXPECT_EQ(readFile(programs.file("sqlbench.ini")),
              "; team settings\r\n[Other]\r\nKey = 1\r\n\r\n[Sqlbench]\r\nLastAlias = stock\r\n");
    EXPECT_FALSE(std::filesystem::exists(home.file("sqlbench.ini")));
}

TEST_F(SqlbenchSettingsFile, TheFileNamedByIniIsUsed)
{
    const std::string named = programs.file("elsewhere.ini");
    ktSetCommandLine(std::vector<std::string>{programs.file("sqlbench"), "/ini", named});
    TSqlbenchSettings().SetLastAlias("stock");
    EXPECT_EQ(readFile(named), "\r\n[Sqlbench]\r\nLastAlias = stock\r\n");
}

} // namespace
