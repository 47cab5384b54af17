// Adding an alias to the alias file: which file, what stays, what is refused.
#include "AliasFile.h"
#include "alias_file_fixture.h"

#include "process.h"

#include <filesystem>
#include <thread>
#include <vector>

namespace {

using guitest::AliasFileTest;
using testsupport::readFile;
using testsupport::writeFile;

// [Databases] stands in the middle, with a comment, a blank line and other sections around it, so
// a misplaced insert or a rewritten line shows in a whole-text comparison.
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
    // Spaces around both the name and the location are trimmed, and the return value is the path
    // of the file written.
    EXPECT_EQ(gui::AddAlias(" Sales ", " localhost:/srv/sales.fdb "), BesidePrograms());

    // The new line follows the last entry of [Databases], ahead of the blank line that closes the
    // section, and not at the end of the file.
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
    // The registry answers for the new alias without being freed first, so adding also brings the
    // loaded state up to date.
    EXPECT_EQ(Firebird_Location().GetDatabasePath("Sales"), "localhost:/srv/sales.fdb");
    EXPECT_FALSE(std::filesystem::exists(PerUser()));
}

TEST_F(AliasFileTest, AnAliasOfTheSameNameGetsTheNewLocation)
{
    writeFile(BesidePrograms(), "[Databases]\r\nDemo = /old/demo.fdb\r\nMine = /home/me/mine.fdb\r\n");
    // Names match without regard to case, so DEMO finds Demo. Its line is changed in place and
    // keeps the spelling it had.
    gui::AddAlias("DEMO", "/new/demo.fdb");
    EXPECT_EQ(readFile(BesidePrograms()), "[Databases]\r\nDemo = /new/demo.fdb\r\nMine = /home/me/mine.fdb\r\n");
    EXPECT_EQ(Firebird_Location().GetDatabasePath("demo"), "/new/demo.fdb");
}

TEST_F(AliasFileTest, KeepsAliasesAnotherProgramAddedSinceTheRegistryWasRead)
{
    writeFile(BesidePrograms(), "[Databases]\r\nStock = /srv/stock.fdb\r\n");
    // Loads the registry while it knows only Stock; the write that follows changes the file behind
    // its back. Saving from the loaded list would lose Other, so adding has to start from the
    // file's present text.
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
    // A new section is preceded by a blank line even when the file is empty, hence the leading
    // line break.
    EXPECT_EQ(readFile(PerUser()), "\r\n[Databases]\r\nSales = /srv/sales.fdb\r\n");
    // Drops the loaded registry, so the next call reads the files again as a newly started program
    // would.
    FreeFirebird_Location();
    EXPECT_EQ(Firebird_Location().GetDatabasePath("Sales"), "/srv/sales.fdb");
}

TEST_F(AliasFileTest, AFileNamedByIniIsTheOneWrittenEvenWhenNew)
{
    // The test does not make the team folder itself; adding the alias has to cope with a new file
    // in a subfolder.
    const std::string named = programs.file("team/aliases.ini");
    CommandLine({"/ini=" + named});
    EXPECT_EQ(gui::AddAlias("Sales", "/srv/sales.fdb"), named);
    EXPECT_EQ(readFile(named), "\r\n[Databases]\r\nSales = /srv/sales.fdb\r\n");
}

TEST_F(AliasFileTest, RefusesWhatCannotBeWrittenAndLeavesTheFileAlone)
{
    writeFile(BesidePrograms(), Crowded);
    // Each refused text would change the meaning of the file. The name a=b would read back as
    // alias a, a leading bracket would open a section, a leading semicolon would make the line a
    // comment, and a line break in the location would add a line of its own.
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
            // Reached only when AddAlias returns without throwing, so an accepted bad input counts
            // as a failure.
            ADD_FAILURE() << "accepted " << c.alias;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.alias;
        }
    }
    // One comparison after the loop covers every case, since a line written by an earlier one
    // would still be there.
    EXPECT_EQ(readFile(BesidePrograms()), Crowded);
}

TEST_F(AliasFileTest, AFolderThatCannotBeMadeIsReportedByName)
{
    // /proc takes no new folders even from root, so the failure does not depend on who runs the
    // tests.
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
    // The file is found but its content cannot be had, which differs from a missing file: that one
    // is simply created.
    std::filesystem::create_symlink("/proc/self/mem", BesidePrograms()); // reading fails, even for root
    try {
        gui::AddAlias("Sales", "/srv/sales.fdb");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The alias file could not be read, so no alias can be added to it.");
    }
    // Still a link, so no new file was put in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(BesidePrograms()));
}

TEST_F(AliasFileTest, SavingAnAliasWithItsLoginRenamesItInPlaceKeepingEveryOtherLine)
{
    writeFile(BesidePrograms(), Crowded);
    // The second argument is the name the alias has now, the entry's first field the name it gets.
    // This save adds user and role sections for Stock; the next finds it as stock, renames it to
    // Shop and clears the role.
    gui::SaveAlias({"Stock", "/srv/stock.fdb", "CLERK", "SALES"}, "Stock");
    gui::SaveAlias({"Shop", "localhost:/srv/shop.fdb", "CLERK", ""}, "stock");

    // Shop takes over Stock's line in [Databases] and its user line. The two login sections were
    // appended at the end by the first save, and the empty role removes the role line but leaves
    // its header.
    EXPECT_EQ(readFile(BesidePrograms()), "; the team's databases\r\n"
                                          "[Options]\r\n"
                                          "Colour = blue\r\n"
                                          "\r\n"
                                          "[Databases]\r\n"
                                          "Shop = localhost:/srv/shop.fdb\r\n"
                                          "\r\n"
                                          "[Later]\r\n"
                                          "; kept as written\r\n"
                                          "Key=Value\r\n"
                                          "\r\n"
                                          "[Database Users]\r\n"
                                          "Shop = CLERK\r\n"
                                          "\r\n"
                                          "[Database Roles]\r\n");
    const gui::TAliasEntry shop = gui::ReadAlias("shop");
    EXPECT_EQ(shop.Location, "localhost:/srv/shop.fdb");
    EXPECT_EQ(shop.User, "CLERK");
    EXPECT_EQ(shop.Role, "");
    // An unknown name gives an empty path, which shows that the old name is gone from the registry
    // too.
    EXPECT_EQ(Firebird_Location().GetDatabasePath("Stock"), "");
}

TEST_F(AliasFileTest, ARenameOntoAnotherAliasIsRefusedWithTheFileUnchanged)
{
    const std::string text = "[Databases]\r\nA = /a.fdb\r\nB = /b.fdb\r\n";
    writeFile(BesidePrograms(), text);
    try {
        // b equals B when case is ignored, so the rename would collide with the other alias. The
        // message repeats the name as it was typed.
        gui::SaveAlias({"b", "/a.fdb", "", ""}, "A");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "An alias named b exists already.");
    }
    EXPECT_EQ(readFile(BesidePrograms()), text);
}

TEST_F(AliasFileTest, RemovingTakesTheAliasAndItsLoginAndNothingElse)
{
    // A appears in all three sections and has to leave each of them, while the comment, the
    // headers and B's lines stay.
    writeFile(BesidePrograms(), "[Databases]\r\n; ours\r\nA = /a.fdb\r\nB = /b.fdb\r\n\r\n"
                                "[Database Users]\r\nA = CLERK\r\nB = BOSS\r\n[Database Roles]\r\nA = SALES\r\n");
    // Loads the registry before the removal, so the checks at the end show that the loaded state
    // follows the file.
    Firebird_Location();
    EXPECT_EQ(gui::RemoveAlias("a"), BesidePrograms());
    EXPECT_EQ(readFile(BesidePrograms()), "[Databases]\r\n; ours\r\nB = /b.fdb\r\n\r\n"
                                          "[Database Users]\r\nB = BOSS\r\n[Database Roles]\r\n");
    EXPECT_EQ(Firebird_Location().GetDatabasePath("A"), "");
    EXPECT_EQ(Firebird_Location().GetUserName("B"), "BOSS");
}

// Programs adding aliases at the same moment keep every one, and each that
// says it added one did.
TEST_F(AliasFileTest, TwentyFourProgramsAddingAtOnceKeepEveryAlias)
{
    writeFile(BesidePrograms(), "; shared\r\n[Databases]\r\nFirst = /first.fdb\r\n");
    constexpr int Programs = 24;
    // Sized before any thread starts, so each thread writes its own element without a lock and the
    // vector does not move its storage.
    std::vector<testsupport::ProcessResult> results(Programs);
    std::vector<std::thread> runs;
    for (int i = 0; i < Programs; ++i)
        runs.emplace_back([&, i] {
            // Every thread starts a separate program on the same file, so a lock held inside one
            // process could not keep them apart. Number 3 adds A3=/db/a3.fdb.
            results[i] = testsupport::runProcess(SUITE_BIN_DIR "/dbscope",
                                                 {"/ini=" + BesidePrograms(), "--add-alias",
                                                  "A" + std::to_string(i) + "=/db/a" + std::to_string(i) + ".fdb"},
                                                 {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, {}});
        });
    // The results may be read only after all threads have been joined.
    for (std::thread& run : runs)
        run.join();

    const std::string text = readFile(BesidePrograms());
    // The original lines must still open the file, unchanged and in order.
    EXPECT_EQ(text.rfind("; shared\r\n[Databases]\r\nFirst = /first.fdb\r\n", 0), 0u) << text;
    for (int i = 0; i < Programs; ++i) {
        EXPECT_EQ(results[i].exitCode, 0) << results[i].err;
        // The programs finish in no fixed order, so each line is looked for by itself. The text
        // after the number keeps them distinct: "A1 = " does not occur in "A11 = ".
        const std::string line = "A" + std::to_string(i) + " = /db/a" + std::to_string(i) + ".fdb\r\n";
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
    }
}

} // namespace
