/*
 * Checks the reading side of TktINI_File: how lines are split, how sections and keys are ordered,
 * how numbers are converted, and what loading does with defaults and errors. Open() writes a text
 * into the test folder and reads it into the shared component, and Sections() and Keys() return
 * the model in the component's own order. Reading a missing key adds it to the model, so the order
 * of the expectations within a test matters.
 */
#include <gtest/gtest.h>

#include "ktINI_File.h"
#include "library_fixture.h"

namespace {

using testsupport::writeFile;
using V = std::vector<std::string>;

class IniReadTest : public LibraryTest {
protected:
    TktINI_File ini;
    int readComplete = 0;

    IniReadTest()
    {
        ini.OnReadComplete = [this](TktCustomFile_IO&) { ++readComplete; };
    }

    void Open(const std::string& name, const std::string& text)
    {
        writeFile(folder.file(name), text);
        ini.OpenFile(folder.file(name));
    }

    V Sections()
    {
        TStringList list;
        ini.ReadSections(list);
        return list.Lines();
    }

    // Key names come back in order of first appearance; unlike sections they are not sorted.
    V Keys(const std::string& section)
    {
        TStringList list;
        ini.ReadSection(section, list);
        return list.Lines();
    }
};

TEST_F(IniReadTest, DefaultsOfANewComponent)
{
    EXPECT_EQ(ini.Filename(), "prog.ini");
    EXPECT_EQ(ini.Directory(), Dir());
    EXPECT_TRUE(ini.OpenOnLoad());
    EXPECT_TRUE(ini.IgnoreNotFound());
    EXPECT_FALSE(ini.Ignore_CmdLine());
    EXPECT_FALSE(ini.WindowsCompatible());
    EXPECT_EQ(ini.WriteMode(), ktWM_Update);
    EXPECT_EQ(ini.Filter(), "*.ini|*.ini");
    EXPECT_EQ(ini.CmdLineParms(), "/ini");
    EXPECT_EQ(ini.CmdLineHelp().Text(), "Command line options:\r\n"
                                         "   /ini filename\t- Specifies the ini file to use\r\n"
                                         "   /?           \t- Gets this help\r\n");
    // The default name is worked out for a component built after the path changes: tool.bin gives
    // tool.ini.
    ktSetProgramPath(folder.file("tool.bin"));
    TktINI_File other;
    EXPECT_EQ(other.Filename(), "tool.ini") << "the program's extension is replaced";
}

TEST_F(IniReadTest, LineRules)
{
    // A header loses its first and last character whatever the last one is, so "[Databases] ;
    // main" names "Databases] ; mai" and "[unclosed" names "unclose"; blanks inside the brackets
    // stay. Lines starting with / ; : or ' are comments, but # is not, so "#x" is a key. The first
    // "=" splits a line, and keys ahead of the first header go to __StartOfFile.
    Open("a.ini", "a=1\r\n"
                  "[S]\r\n"
                  "b=2\r\n"
                  "[Databases] ; main\n"
                  "  key  =  some value = 2  \n"
                  "/x=1\n;x=2\n:x=3\n'x=4\n#x=1\n"
                  "no equals sign\n"
                  "\n"
                  "[ A ]\n"
                  "q = \"quoted\"  \n"
                  "[unclosed\n"
                  "k=v\n");
    EXPECT_EQ(Sections(), (V{" A ", "__StartOfFile", "Databases] ; mai", "S", "unclose"}));
    EXPECT_EQ(ini.ReadString("__StartOfFile", "a"), "1");
    EXPECT_EQ(ini.ReadString("s", "B"), "2");
    EXPECT_EQ(Keys("Databases] ; mai"), (V{"key", "#x"}));
    EXPECT_EQ(ini.ReadString("Databases] ; mai", "key"), "some value = 2");
    EXPECT_EQ(ini.ReadString("Databases] ; mai", "#x"), "1");
    EXPECT_EQ(ini.ReadString(" a ", "q"), "\"quoted\"");
    EXPECT_EQ(ini.ReadString("unclose", "k"), "v");
    EXPECT_EQ(readComplete, 1);
}

TEST_F(IniReadTest, RepeatedKeyKeepsFirstSpellingAndPositionTakesLastValue)
{
    // KEY=2 updates the record made by Key=1, and [s] continues [S], so three keys remain in one
    // section.
    Open("a.ini", "[S]\nKey=1\nother=x\nKEY=2\n[s]\nthird=3\n");
    EXPECT_EQ(Keys("S"), (V{"Key", "other", "third"}));
    EXPECT_EQ(ini.ReadString("S", "key"), "2");
    EXPECT_EQ(Sections(), (V{"S"}));
}

TEST_F(IniReadTest, SectionsSortPunctuationDigitsLettersIgnoringCase)
{
    Open("a.ini", "top=1\n[b]\nk=1\n[A]\nk=1\n[9lives]\nk=1\n[_x]\nk=1\n[Zeta]\nk=1\n[10]\nk=1\n"
                  "[a1]\nk=1\n[a_]\nk=1\n[]\nk=1\n");
    // Names compare character by character, not as numbers, so "10" comes before "9lives".
    // Punctuation precedes digits, which puts "a_" before "a1".
    EXPECT_EQ(Sections(), (V{"", "__StartOfFile", "_x", "10", "9lives", "A", "a_", "a1", "b", "Zeta"}));
}

TEST_F(IniReadTest, MissingKeysAreCreatedByReads)
{
    Open("a.ini", "[S]\nempty=\nfull=x\n");
    EXPECT_EQ(ini.ReadString("S", "new"), "");
    EXPECT_EQ(Keys("S"), (V{"empty", "full", "new"}));
    EXPECT_EQ(ini.ReadString("T", "withDefault", "9"), "9");
    // The default passed by the previous read was stored with the new key, so it now comes back
    // without being given.
    EXPECT_EQ(ini.ReadString("T", "withDefault"), "9");
    EXPECT_EQ(ini.ReadString("S", "empty", "9"), "") << "a present empty value wins over the default";
    EXPECT_EQ(ini.ReadString("S", "full", "9"), "x");
    EXPECT_EQ(Sections(), (V{"S", "T"}));
}

TEST_F(IniReadTest, NumberReadsNeverFail)
{
    Open("a.ini", "[N]\na=12.9\nb=-3.7\nc=1e3\nd=abc\ne=\nf= 42 \ng=99999999999\nh=0x10\n");
    // Fractions are cut toward zero (-3.7 gives -3), exponents are understood, and a value beyond
    // the int range is held at 2147483647. Hexadecimal notation is not recognised and gives 0.
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"a", 12}, {"b", -3}, {"c", 1000}, {"d", 0}, {"e", 0}, {"f", 42},
                 {"g", 2147483647}, {"h", 0}, {"missing", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger("N", c.key), c.expected) << c.key;
    EXPECT_EQ(ini.ReadInteger("N", "d", 5), 0) << "a present non-number is 0, not the default";
    EXPECT_EQ(ini.ReadInteger("N", "absent", 5), 5);
    EXPECT_EQ(ini.ReadString("N", "absent"), "5");
    EXPECT_DOUBLE_EQ(static_cast<double>(ini.ReadFloat("N", "a")), 12.9);
    EXPECT_EQ(ini.ReadFloat("N", "d"), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(ini.ReadFloat("N", "newFloat", 1.5e-7L)), 1.5e-7);
    EXPECT_EQ(ini.ReadString("N", "newFloat"), "1.5E-7");
}

TEST_F(IniReadTest, SecondFileMergesUnlessCleared)
{
    Open("a.ini", "[S]\none=1\ntwo=2\n");
    Open("b.ini", "[S]\ntwo=22\n[T]\nt=3\n");
    EXPECT_EQ(ini.ReadString("S", "one"), "1");
    EXPECT_EQ(ini.ReadString("S", "two"), "22");
    // Reading merges into the existing model; without this call key "one" would still be there at
    // the end.
    ini.Clear();
    EXPECT_EQ(Sections(), V{});
    EXPECT_EQ(ini.ReadStringAt(0, 0), "");
    Open("b.ini", "[S]\ntwo=22\n");
    EXPECT_EQ(Keys("S"), V{"two"});
}

TEST_F(IniReadTest, ReadStringAtWalksSortedSectionsAndRecords)
{
    Open("a.ini", "[B]\nb1=x\nb2=y\n[A]\na1=z\n");
    EXPECT_EQ(ini.ReadStringAt(1, 1), "y");
    EXPECT_EQ(ini.ReadStringAt(0, 0), "z");
    // Depends on the line before, which made section A the current one; index 5 leaves it so, and
    // record 0 is read from A again.
    EXPECT_EQ(ini.ReadStringAt(5, 0), "z") << "a section index outside keeps the current list";
    EXPECT_EQ(ini.ReadStringAt(-1, 7), "");
    TktINI_File fresh;
    EXPECT_EQ(fresh.ReadStringAt(0, 0), "") << "no current list at all";
}

TEST_F(IniReadTest, BadInputDoesNotBreakReading)
{
    std::string text = "[Bin]\nk\x01\x02=\x7f\xff\xfe\n";
    text += "long=" + std::string(1 << 20, 'v') + "\n";
    // The NUL is appended as a single character because a plain literal would end at it.
    text += std::string("nul=a") + '\0' + "b\n";
    // The text ends in the shortest possible header, with neither a name nor a line end.
    text += "[";
    Open("a.ini", text);
    EXPECT_EQ(ini.ReadString("Bin", "k"), "\x7f\xff\xfe") << "control codes at the ends are trimmed";
    EXPECT_EQ(ini.ReadString("Bin", "long").size(), 1u << 20);
    EXPECT_EQ(ini.ReadString("Bin", "nul"), std::string("a") + '\0' + "b");

    TktINI_File emptyFile;
    writeFile(folder.file("empty.ini"), "");
    emptyFile.OpenFile(folder.file("empty.ini"));
    TStringList sections;
    emptyFile.ReadSections(sections);
    EXPECT_TRUE(sections.Empty());
}

TEST_F(IniReadTest, LoadingWithDefaultsFiresReadCompleteTwice)
{
    // The defaults are parsed as ini text and complete a read of their own, so with the file there
    // are two events.
    ini.SetINI_Default(TStringList{"[Grid]", "Width=100", "Color=red"});
    writeFile(folder.file("prog.ini"), "[Grid]\nWidth=250\n");
    ini.Loaded();
    EXPECT_EQ(readComplete, 2);
    EXPECT_EQ(ini.ReadString("Grid", "Width"), "250") << "the file beats the defaults";
    EXPECT_EQ(ini.ReadString("Grid", "Color"), "red");
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniReadTest, LoadingWithDefaultsAndNoFileFiresOnce)
{
    ini.SetINI_Default(TStringList{"Width=100"});
    ini.Loaded();
    EXPECT_EQ(readComplete, 1);
    EXPECT_EQ(ini.ReadString("__StartOfFile", "width"), "100");
}

TEST_F(IniReadTest, LoadingWithoutFileIsSilentUnlessAsked)
{
    ini.Loaded();
    EXPECT_EQ(readComplete, 0);
    EXPECT_TRUE(dialogs.Calls.empty());

    TktINI_File strict;
    strict.SetIgnoreNotFound(false);
    try {
        strict.Loaded();
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "File not found\n\n        " + folder.file("prog.ini"));
    }

    TktINI_File handled;
    handled.SetIgnoreNotFound(false);
    std::string offered;
    // Returning true marks the error as handled, so Loaded() does not throw.
    handled.OnReadError = [&offered](TktCustomFile_IO&, const std::string& name, const std::exception&) {
        offered = name;
        return true;
    };
    EXPECT_NO_THROW(handled.Loaded());
    EXPECT_EQ(offered, folder.file("prog.ini"));
}

TEST_F(IniReadTest, ReadErrorsOfferedWithThePath)
{
    writeFile(folder.file("a.ini"), "[S]\nk=v\n");
    // An exception from this handler takes the same route as a failed read: it is offered to
    // OnReadError, and since that returns false, it reaches the caller with its own type.
    ini.OnReadComplete = [](TktCustomFile_IO&) { throw std::runtime_error("handler failed"); };
    std::string offered;
    ini.OnReadError = [&offered](TktCustomFile_IO&, const std::string& name, const std::exception& e) {
        offered = name + ": " + e.what();
        return false;
    };
    EXPECT_THROW(ini.OpenFile(folder.file("a.ini")), std::runtime_error);
    EXPECT_EQ(offered, folder.file("a.ini") + ": handler failed");
}

} // namespace
