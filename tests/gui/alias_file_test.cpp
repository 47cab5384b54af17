// Adding an alias to the alias file: which file, what stays, what is refused.
#include "AliasFile.h"
#include "alias_file_fixture.h"

#include <filesystem>

namespace {

using guitest::AliasFileTest;
using testsupport::readFile;
using testsupport::writeFile;

const std::string Crowded = "; the team's databases\r\n"
                            "[Options]\r\n"
                            "Colour = blue\r\n"
                            "\r\n"
                            "[Databases]\r\n"
                            "Stock = /srv/stock.fdb\r\n"
                            "\r\n"
                            "[Later]\r\n"
                            "; kept as written\r\n"
                            "Key=Value\r\n";

TEST_F(AliasFileTest, AddsToTheFileBesideTheProgramsKeepingEveryOtherLine)
{
    writeFile(BesidePrograms(), Crowded);
    EXPECT_EQ(gui::AddAlias(" Sales ", " localhost:/srv/sales.fdb "), BesidePrograms());

    EXPECT_EQ(readFile(BesidePrograms()), "; the team's databases\r\n"
                                          "[Options]\r\n"
                                          "Colour = blue\r\n"
                                          "\r\n"
                                          "[Databases]\r\n"
                                          "Stock = /srv/stock.fdb\r\n"
                                          "Sales = localhost:/srv/sales.fdb\r\n"
                                          "\r\n"
                                          "[Later]\r\n"
                                          "; kept as written\r\n"
                                          "Key=Value\r\n");
    EXPECT_EQ(Firebird_Location().GetDatabasePath("Sales"), "localhost:/srv/sales.fdb");
    EXPECT_FALSE(std::filesystem::exists(PerUser()));
}

TEST_F(AliasFileTest, AnAliasOfTheSameNameGetsTheNewLocation)
{
    writeFile(BesidePrograms(), "[Databases]\r\nDemo = /old/demo.fdb\r\nMine = /home/me/mine.fdb\r\n");
    gui::AddAlias("DEMO", "/new/demo.fdb");
    EXPECT_EQ(readFile(BesidePrograms()), "[Databases]\r\nDemo = /new/demo.fdb\r\nMine = /home/me/mine.fdb\r\n");
    EXPECT_EQ(Firebird_Location().GetDatabasePath("demo"), "/new/demo.fdb");
}

TEST_F(AliasFileTest, KeepsAliasesAnotherProgramAddedSinceTheRegistryWasRead)
{
    writeFile(BesidePrograms(), "[Databases]\r\nStock = /srv/stock.fdb\r\n");
    Firebird_Location();
    writeFile(BesidePrograms(), "[Databases]\r\nStock = /srv/stock.fdb\r\nOther = /srv/other.fdb\r\n");
    gui::AddAlias("Sales", "/srv/sales.fdb");
    EXPECT_EQ(readFile(BesidePrograms()),
              "[Databases]\r\nStock = /srv/stock.fdb\r\nOther = /srv/other.fdb\r\nSales = /srv/sales.fdb\r\n");
}

TEST_F(AliasFileTest, WithNoFileFoundTheAliasGoesToThePerUserFileWhichIsReadNextTime)
{
    ASSERT_EQ(gui::AliasFileForWriting(), PerUser());
    EXPECT_EQ(gui::AddAlias("Sales", "/srv/sales.fdb"), PerUser());
    EXPECT_EQ(readFile(PerUser()), "\r\n[Databases]\r\nSales = /srv/sales.fdb\r\n");
    FreeFirebird_Location();
    EXPECT_EQ(Firebird_Location().GetDatabasePath("Sales"), "/srv/sales.fdb");
}

TEST_F(AliasFileTest, AFileNamedByIniIsTheOneWrittenEvenWhenNew)
{
    const std::string named = programs.file("team/aliases.ini");
    CommandLine({"/ini=" + named});
    EXPECT_EQ(gui::AddAlias("Sales", "/srv/sales.fdb"), named);
    EXPECT_EQ(readFile(named), "\r\n[Databases]\r\nSales = /srv/sales.fdb\r\n");
}

TEST_F(AliasFileTest, RefusesWhatCannotBeWrittenAndLeavesTheFileAlone)
{
    writeFile(BesidePrograms(), Crowded);
    struct Case {
        const char* alias;
        const char* location;
        const char* message;
    };
    const Case cases[] = {
        {"", "/srv/x.fdb", "Give the alias a name."},
        {"  ", "/srv/x.fdb", "Give the alias a name."},
        {"a=b", "/srv/x.fdb", "An alias name cannot hold \"=\" or a line break."},
        {"a\nb", "/srv/x.fdb", "An alias name cannot hold \"=\" or a line break."},
        {"[Options]", "/srv/x.fdb", "An alias name cannot begin with \"[\", \";\" or \"#\"."},
        {";x", "/srv/x.fdb", "An alias name cannot begin with \"[\", \";\" or \"#\"."},
        {"x", " ", "Give the database's location: a .fdb file or host:path."},
        {"x", "/srv/a\r\n[Databases]", "Give the database's location: a .fdb file or host:path."},
    };
    for (const Case& c : cases) {
        try {
            gui::AddAlias(c.alias, c.location);
            ADD_FAILURE() << "accepted " << c.alias;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.alias;
        }
    }
    EXPECT_EQ(readFile(BesidePrograms()), Crowded);
}

TEST_F(AliasFileTest, AFolderThatCannotBeMadeIsReportedByName)
{
    CommandLine({"/ini=/proc/no-such-folder/aliases.ini"});
    try {
        gui::AddAlias("Sales", "/srv/sales.fdb");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/proc/no-such-folder"), std::string::npos) << e.what();
    }
}

// An alias file that could not be read is never replaced by one holding only the new alias.
TEST_F(AliasFileTest, AnAliasFileThatCouldNotBeReadTakesNoAlias)
{
    std::filesystem::create_symlink("/proc/self/mem", BesidePrograms()); // reading fails, even for root
    try {
        gui::AddAlias("Sales", "/srv/sales.fdb");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The alias file could not be read, so no alias can be added to it.");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(BesidePrograms()));
}

} // namespace
