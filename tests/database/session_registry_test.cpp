/*
 * Checks how the shared alias registry finds, reads and keeps its file. Firebird_Location() builds
 * the object on the first call, from the command line and files as they are then, and later calls
 * return the same one until FreeFirebird_Location() drops it. The tests therefore set up files and
 * arguments, free the object and only then ask for names or paths.
 */
#include "session_fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

using RegistryTest = SessionTest;

TEST_F(RegistryTest, NoAliasFileGivesNoAliasesAndEmptyLookups)
{
    EXPECT_TRUE(Aliases().empty());
    // An unknown alias gives empty text; neither this nor the missing file may bring up a dialog.
    EXPECT_EQ(Firebird_Location().GetDatabasePath("Sales"), "");
    EXPECT_TRUE(dialogs.Calls.empty());
}

TEST_F(RegistryTest, CreatedOnceAndFreedOnRequest)
{
    AliasFile("[Databases]\nA = first\n");
    TFirebird_Location* first = &Firebird_Location();
    EXPECT_EQ(&Firebird_Location(), first);
    // The file changes under a living object, which must go on answering "first"; only the free
    // below makes the new text count.
    AliasFile("[Databases]\nA = second\n");
    EXPECT_EQ(Firebird_Location().GetDatabasePath("A"), "first") << "the file is read once";
    FreeFirebird_Location();
    EXPECT_EQ(Firebird_Location().GetDatabasePath("A"), "second");
}

struct AliasCase {
    const char* file;
    std::vector<std::string> aliases;
    const char* lookup;
    const char* location;
};

TEST_F(RegistryTest, AliasFileRules)
{
    // Section and alias names match in any case, and a line is split at its first equals sign, so
    // A gives x=y. A repeated alias keeps its first place but takes the last value. Names come in
    // file order, not sorted, and Beta is not found because it stands in another section.
    const AliasCase cases[] = {
        {"[DATABASES]\r\nSales = srv:/db/sales.fdb\r\n", {"Sales"}, "sALES", "srv:/db/sales.fdb"},
        {"[Databases]\nA = x=y\n", {"A"}, "a", "x=y"},
        {"[Databases]\nP = p\nOther = o\nP = q\n", {"P", "Other"}, "P", "q"},
        {"[Databases]\nZeta = 1\nAlpha = 2\n[Other]\nBeta = 3\n", {"Zeta", "Alpha"}, "Beta", ""},
        {"[databases]\nLower = /x.fdb\n", {"Lower"}, "LOWER", "/x.fdb"},
        {"[Misc]\nA = 1\n", {}, "A", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FreeFirebird_Location();
        AliasFile(c.file);
        EXPECT_EQ(Aliases(), c.aliases);
        EXPECT_EQ(Firebird_Location().GetDatabasePath(c.lookup), c.location);
    }
}

TEST_F(RegistryTest, IniOptionChoosesTheAliasFile)
{
    testsupport::TempFolder elsewhere;
    testsupport::writeFile(program.file("other.ini"), "[Databases]\nOther = /o.fdb\n");
    testsupport::writeFile(elsewhere.file("a.ini"), "[Databases]\nAbs = /a.fdb\n");
    AliasFile("[Databases]\nDefault = /d.fdb\n");

    // The plain name other.ini is found in the program's folder. Without the option the default
    // file is read; /ini with no name after it gives no aliases at all and does not fall back to
    // the default.
    const std::vector<std::vector<std::string>> commandLines = {
        {"/ini", "other.ini"},
        {"/ini", elsewhere.file("a.ini")},
        {"/ini=" + elsewhere.file("a.ini")},
        {"-ini", elsewhere.file("a.ini")},
        {},
        {"/ini"},
    };
    const std::vector<std::vector<std::string>> expected = {{"Other"}, {"Abs"}, {"Abs"}, {"Abs"}, {"Default"}, {}};
    for (size_t i = 0; i < commandLines.size(); ++i) {
        SCOPED_TRACE(i);
        FreeFirebird_Location();
        Arguments(commandLines[i]);
        EXPECT_EQ(Aliases(), expected[i]);
    }
}

TEST_F(RegistryTest, HelpAndUnknownOptionsPassSilently)
{
    AliasFile("[Databases]\nA = /a.fdb\n");
    // "/in" is not taken as a short form of /ini: x.dat is ignored and the default file is still
    // read.
    for (const auto& args : std::vector<std::vector<std::string>>{{"/?"}, {"/in", "x.dat", "/show"}, {"--help"}}) {
        FreeFirebird_Location();
        Arguments(args);
        EXPECT_EQ(Aliases(), std::vector<std::string>{"A"});
    }
    EXPECT_TRUE(dialogs.Calls.empty()) << "the registry shows no help";
    EXPECT_FALSE(ktTerminateRequested()) << "the registry does not stop the program";
}

TEST_F(RegistryTest, ReadErrorReachesTheCallerAndTheNextCallTriesAgain)
{
    // The file exists and opens, but reading it fails.
    fs::create_symlink("/proc/self/mem", program.file("Firebird_Aliases.ini"));
    EXPECT_ANY_THROW(Firebird_Location());
    // The link has to go first, or writing the alias file would follow it into /proc/self/mem.
    fs::remove(program.file("Firebird_Aliases.ini"));
    AliasFile("[Databases]\nA = /a.fdb\n");
    // No free comes before this call, so the failed attempt must not have left an object behind.
    EXPECT_EQ(Firebird_Location().GetDatabasePath("A"), "/a.fdb");
}

TEST_F(RegistryTest, AliasFileBesideTheProgramThenTheConfigFolderAndIniBeatsBoth)
{
    fs::create_directories(ktSuite::ConfigFolder());
    testsupport::writeFile(program.file("other.ini"), "[Databases]\nOther = /o.fdb\n");
    const struct {
        bool beside;
        bool config;
        std::vector<std::string> arguments;
        std::vector<std::string> aliases;
    } cases[] = {
        {true, true, {}, {"Beside"}},
        {false, true, {}, {"Config"}},
        {true, true, {"/ini", "other.ini"}, {"Other"}},
        {false, true, {"/ini", "other.ini"}, {"Other"}},
        {false, true, {"/ini", program.file("other.ini")}, {"Other"}},
        {false, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + (c.beside ? " beside" : "") + (c.config ? " config" : ""));
        // Files of the case before are still there; removing one that does not exist is no error
        // for fs::remove.
        fs::remove(program.file("Firebird_Aliases.ini"));
        fs::remove(configHome.file("Firebird_Aliases.ini"));
        if (c.beside)
            AliasFile("[Databases]\nBeside = /b.fdb\n");
        if (c.config)
            testsupport::writeFile(configHome.file("Firebird_Aliases.ini"), "[Databases]\nConfig = /c.fdb\n");
        FreeFirebird_Location();
        Arguments(c.arguments);
        EXPECT_EQ(Aliases(), c.aliases);
    }
}
