/*
 * Checks the writing side of TktINI_File: the Modified flag, number formats, the three write
 * modes, backups and failed saves. Update refreshes values inside the lines of the old file,
 * Generate writes the whole model anew, and AddSection replaces or appends one section and leaves
 * the rest of the file alone. Load() puts raw text into a.ini and reads it, a test changes the
 * model and saves, and Saved() returns the exact bytes, so CRLF line ends and padding are part of
 * the expectations.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>

#include "ktINI_File.h"
#include "library_fixture.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

class IniWriteTest : public LibraryTest {
protected:
    TktINI_File ini;

    IniWriteTest() { ini.SetFilename(folder.file("a.ini")); }

    // Reads on top of what the model already holds; a test that needs a fresh model calls Clear()
    // first.
    void Load(const std::string& text)
    {
        writeFile(folder.file("a.ini"), text);
        ini.Read();
    }

    std::string Saved() { return readFile(folder.file("a.ini")); }
};

TEST_F(IniWriteTest, ModifiedFollowsTheRecordState)
{
    Load("[S]\nfive=5\n");
    struct Step {
        const char* what;
        std::function<void()> prepare;
        const char* key;
        const char* value;
        bool modified;
    };
    // The steps share one component and build on each other: "back to the file value" needs the 6
    // written just before it. What counts is the difference from the file's value, so 5 to 6 sets
    // the flag and 6 to 5 does not.
    const Step steps[] = {
        {"same value", [] {}, "five", "5", false},
        {"file value changed", [] {}, "five", "6", true},
        {"back to the file value", [] {}, "five", "5", false},
        {"new key", [] {}, "created", "x", true},
        {"key created by a read, given a value", [this] { ini.ReadString("S", "read"); }, "read", "x", false},
        {"no file value, emptied, no default", [this] { ini.WriteString("S", "plain", "x"); }, "plain", "", false},
        {"no file value, emptied, with default", [this] { ini.ReadString("S", "dflt", "9"); }, "dflt", "", true},
        {"file value emptied", [] {}, "five", "", true},
    };
    for (const Step& step : steps) {
        step.prepare();
        // Runs after prepare(), whose own writes may have set the flag, so the check sees the
        // effect of the next write alone.
        ini.SetModified(false);
        ini.WriteString("S", step.key, step.value);
        EXPECT_EQ(ini.Modified(), step.modified) << step.what;
        EXPECT_EQ(ini.ReadString("S", step.key), step.value) << step.what;
    }
}

TEST_F(IniWriteTest, CommandLineValueChangesLeaveModifiedAlone)
{
    Arguments({"/db", "samples"});
    ini.SetCmdLineParms("/db");
    ini.SetCmdLineMap(TStringList{"db=S;alias"});
    writeFile(folder.file("a.ini"), "[S]\nalias=fromfile\n");
    ini.Loaded();
    // alias holds "samples" from the command line at this point, and changing such a value does
    // not count as a change to the file.
    ini.WriteString("S", "alias", "other");
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniWriteTest, NumberWrites)
{
    ini.WriteInteger("N", "neg", -5);
    ini.WriteInteger("N", "big", 2147483647);
    // With a number of decimals the text is padded on the left to four characters: 1.0 with 0
    // decimals gives "   1" and 2.5 with 1 gives " 2.5". Without it the shortest form is used,
    // with an exponent for very large or small values.
    ini.WriteFloat("N", "one", 1.0, 0);
    ini.WriteFloat("N", "pi", 3.14159, 2);
    ini.WriteFloat("N", "single", 2.5f, 1);
    ini.WriteFloat("N", "general", 1e20L);
    ini.WriteFloat("N", "small", 1.5e-7L);
    ini.WriteFloat("N", "plain", 0.25L);
    const std::pair<const char*, const char*> expected[] = {
        {"neg", "-5"}, {"big", "2147483647"}, {"one", "   1"}, {"pi", "3.14"}, {"single", " 2.5"},
        {"general", "1E20"}, {"small", "1.5E-7"}, {"plain", "0.25"}};
    for (const auto& [key, text] : expected)
        EXPECT_EQ(ini.ReadString("N", key), text) << key;
}

TEST_F(IniWriteTest, UpdateKeepsTheOldLinesAndRefreshesKnownKeys)
{
    // Comments, blank lines, indents and the spacing around "=" must survive. A key emptied in the
    // model keeps its old text (two), a key without a line in the file is not written (added), and
    // X finds x in spite of the case.
    Load("; aliases\r\n[Databases]\r\n  one =   /data/a.fdb\r\n\r\ntwo=\t/data/two.fdb\r\n  [Other]\r\nx=1\r\n");
    ini.WriteString("Databases", "one", "/data/b.fdb");
    ini.WriteString("Databases", "two", "");
    ini.WriteString("Databases", "added", "new");
    ini.WriteString("Other", "X", "2");
    ini.Save();
    EXPECT_EQ(Saved(), "; aliases\r\n[Databases]\r\n  one =   /data/b.fdb\r\n\r\ntwo=\t/data/two.fdb\r\n"
                       "  [Other]\r\nx=2\r\n");
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.OldLines().Count(), 7);
}

TEST_F(IniWriteTest, EveryLineEndStyleReadsAndUpdatesAlike)
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        ini.Clear();
        const std::string e = end;
        Load("top=0" + e + "[S]" + e + "k = old" + e + "; note" + e + "[T]" + e + "t=1" + e);
        EXPECT_EQ(ini.ReadString("__StartOfFile", "top"), "0");
        EXPECT_EQ(ini.ReadString("S", "k"), "old");
        EXPECT_EQ(ini.ReadString("T", "t"), "1");
        ini.WriteString("S", "k", "new");
        ini.Save();
        // Whatever line end was read, the update writes CRLF.
        EXPECT_EQ(Saved(), "top=0\r\n[S]\r\nk = new\r\n; note\r\n[T]\r\nt=1\r\n");
    }
}

TEST_F(IniWriteTest, UpdateWritesTheFileValueOfCommandLineKeys)
{
    writeFile(folder.file("a.ini"), "[S]\nalias=fromfile\nother=1\n");
    Arguments({"/db", "samples"});
    ini.SetCmdLineParms("/db");
    ini.SetCmdLineMap(TStringList{"db=S;alias"});
    // From here alias reads as "samples" in memory, but the save has to write "fromfile", so that
    // a value given for one run does not end up in the file.
    ini.Loaded();
    ini.WriteString("S", "other", "2");
    ini.Save();
    EXPECT_EQ(Saved(), "[S]\r\nalias=fromfile\r\nother=2\r\n");
}

TEST_F(IniWriteTest, UpdateWithoutOldFileWritesAnEmptyFile)
{
    // Update works through the lines of the old file; with no such file there is no line to
    // refresh, and nothing to back up either.
    ini.WriteString("S", "k", "v");
    ini.Save();
    EXPECT_EQ(Saved(), "");
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.bak")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.ktb")));
}

TEST_F(IniWriteTest, GenerateWritesTheWholeModelInOrder)
{
    Load("top=1\n; comment\n[B]\nb=2\nlonger=3\n[a]\nabc=2\na=1\n");
    // The read creates an empty key, which Generate then writes. As the longest name in its
    // section, at 8 characters, it also sets the column of the "=" for abc and a.
    ini.ReadString("a", "readOnly");
    ini.SetWriteMode(ktWM_Generate);
    ini.Save();
    // Start-of-file keys come first and without a header, sections are sorted ignoring case, keys
    // keep their order, and the comment is lost because the model does not hold it.
    EXPECT_EQ(Saved(), "top = 1\r\n"
                       "\r\n[a]\r\nabc      = 2\r\na        = 1\r\nreadOnly = \r\n"
                       "\r\n[B]\r\nb      = 2\r\nlonger = 3\r\n");
    ini.SetWindowsCompatible(true);
    ini.Save();
    EXPECT_EQ(Saved(), "top=1\r\n\r\n[a]\r\nabc=2\r\na=1\r\nreadOnly=\r\n\r\n[B]\r\nb=2\r\nlonger=3\r\n");
}

TEST_F(IniWriteTest, GenerateWithoutStartOfFileKeys)
{
    ini.WriteString("B", "x", "1");
    ini.WriteString("a", "y", "2");
    ini.SetWriteMode(ktWM_Generate);
    ini.Save();
    EXPECT_EQ(Saved(), "[a]\r\ny = 2\r\n\r\n[B]\r\nx = 1\r\n");
}

TEST_F(IniWriteTest, GenerateWritesStartOfFileKeysBeforeSectionsThatSortFirst)
{
    // These names sort ahead of __StartOfFile. Written in plain sort order, "top" would land below
    // their header and be read back as a key of that section, which the second read rules out.
    for (const char* name : {"", " blank", "#hash", "!bang", "$dollar", "-dash", ".dot"}) {
        ini.Clear();
        ini.WriteString("__StartOfFile", "top", "1");
        ini.WriteString(name, "inner", "2");
        ini.SetWriteMode(ktWM_Generate);
        ini.Save();
        EXPECT_EQ(Saved(), std::string("top = 1\r\n\r\n[") + name + "]\r\ninner = 2\r\n") << name;
        ini.Clear();
        ini.Read();
        EXPECT_EQ(ini.ReadString("__StartOfFile", "top"), "1") << name;
    }
}

TEST_F(IniWriteTest, AddSectionReplacesOneSectionInPlace)
{
    Load("[S]\ns=1\n[T]\n; old comment\nold=1\nt=1\n\n[U]\nu=1\n");
    // Empties the model but not the file, so the new [T] holds just the two keys written next. The
    // old comment and key of that section go, while S and U stay as they are on disk.
    ini.Clear();
    ini.WriteString("T", "t", "2");
    ini.WriteString("T", "w", "3");
    ini.SetWriteMode(ktWM_AddSection);
    ini.Save();
    EXPECT_EQ(Saved(), "[S]\r\ns=1\r\n[T]\r\nt = 2\r\nw = 3\r\n\r\n[U]\r\nu=1\r\n");
}

TEST_F(IniWriteTest, AddSectionAppendsAMissingSection)
{
    // The second header names "T] ", since just the first and last characters are dropped, so
    // section t is not found and is appended after a blank line.
    Load("[S]\ns=1\n[T] x\n");
    ini.WriteString("t", "k", "v");
    ini.SetWriteMode(ktWM_AddSection);
    ini.Save();
    EXPECT_EQ(Saved(), "[S]\r\ns=1\r\n[T] x\r\n\r\n[t]\r\nk = v\r\n") << "text after the \"]\" names another section";
}

TEST_F(IniWriteTest, AddSectionKnowsIndentedHeadersAndReplacesEveryCopy)
{
    // The indented [Demo.SUPPLIERS] has to end the first section, or s=1 would be removed with it.
    // The new text takes the place of the first [Demo.PARTS], and the second copy disappears.
    Load("[Demo.PARTS]\nold=1\n  [Demo.SUPPLIERS]\ns=1\n [Demo.PARTS] \nold=9\n[Other]\no=1\n");
    ini.Clear();
    ini.WriteString("Demo.PARTS", "w", "80");
    ini.SetWriteMode(ktWM_AddSection);
    ini.Save();
    EXPECT_EQ(Saved(), "[Demo.PARTS]\r\nw = 80\r\n\r\n  [Demo.SUPPLIERS]\r\ns=1\r\n[Other]\r\no=1\r\n");
    ini.Clear();
    ini.Read();
    EXPECT_EQ(ini.ReadString("Demo.PARTS", "w"), "80");
    EXPECT_EQ(ini.ReadString("Demo.SUPPLIERS", "s"), "1");
}

TEST_F(IniWriteTest, AddSectionMatchesTheHeaderIgnoringCaseAtTheEnd)
{
    Load("[S]\ns=1\n[width]\nold=1\n");
    // The model was not cleared, so old=1 is written again beside c1. The header keeps the file's
    // spelling, and the line of [S], though also in the model, is not reformatted.
    ini.WriteString("WIDTH", "c1", "80");
    ini.SetWriteMode(ktWM_AddSection);
    ini.Save();
    EXPECT_EQ(Saved(), "[S]\r\ns=1\r\n[width]\r\nold = 1\r\nc1  = 80\r\n");
}

TEST_F(IniWriteTest, SavingTwiceKeepsTheFirstSavedVersionAsBackup)
{
    Load("[S]\nk=original\n");
    ini.WriteString("S", "k", "first");
    ini.Save();
    ini.WriteString("S", "k", "second");
    ini.Save();
    EXPECT_EQ(Saved(), "[S]\r\nk=second\r\n");
    // The backup holds what was on disk just before the latest save, so "original" is no longer in
    // it.
    EXPECT_EQ(readFile(folder.file("a.bak")), "[S]\r\nk=first\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.ktb")));
}

TEST_F(IniWriteTest, SaveAsAsksBeforeOverwriting)
{
    Load("[S]\nk=v\n");
    ini.SetWriteMode(ktWM_Generate);
    writeFile(folder.file("other.ini"), "keep me");
    // SaveAs() takes the queued replies in this order: first the chosen file, then the answer to
    // the overwrite question.
    dialogs.QueueSaveFile(folder.file("other.ini"));
    dialogs.QueueAnswer(TktModalResult::No);
    ini.SaveAs();
    EXPECT_EQ(readFile(folder.file("other.ini")), "keep me");
    ASSERT_EQ(dialogs.Calls.size(), 2u);
    EXPECT_EQ(dialogs.Calls[0].Request.Filter, "*.ini|*.ini");
    EXPECT_EQ(dialogs.Calls[1].Text, "OK to overwrite " + folder.file("other.ini"));
    EXPECT_EQ(dialogs.Calls[1].Buttons, TktMsgButtons::YesNoCancel);

    dialogs.QueueSaveFile(folder.file("other.ini"));
    dialogs.QueueAnswer(TktModalResult::Yes);
    ini.SaveAs();
    EXPECT_EQ(readFile(folder.file("other.ini")), "[S]\r\nk = v\r\n");
    EXPECT_EQ(readFile(folder.file("other.bak")), "keep me");
    EXPECT_EQ(ini.FullPath(), folder.file("other.ini"));
}

TEST_F(IniWriteTest, WriteErrorIsOfferedToOnWriteErrorAndKeepsTheOldFile)
{
    Load("[S]\nk=old\n");
    ini.WriteString("S", "k", "new");
    std::filesystem::create_directory(folder.file("a.ktb"));   // the temporary file cannot be created
    std::string offered;
    bool readErrorOffered = false;
    ini.OnWriteError = [&offered](TktCustomFile_IO&, const std::string& name, const std::exception&) {
        offered = name;
        return false;
    };
    // Returns true so that a write error wrongly offered here would be swallowed, and the expected
    // exception would not appear.
    ini.OnReadError = [&readErrorOffered](TktCustomFile_IO&, const std::string&, const std::exception&) {
        readErrorOffered = true;
        return true;
    };
    EXPECT_THROW(ini.Save(), EInOutError);
    EXPECT_EQ(offered, folder.file("a.ini"));
    EXPECT_FALSE(readErrorOffered);
    EXPECT_EQ(Saved(), "[S]\nk=old\n");
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.bak")));
    // The flag has to stay set, because the change is still not on disk.
    EXPECT_TRUE(ini.Modified());
}

TEST_F(IniWriteTest, SaveAsOntoAnotherFileSystem)
{
    SmallTmpfs other(folder.file("other"));
    if (!other.Mounted())
        GTEST_SKIP() << other.Why() << " (the test needs a second file system)";
    // A rename cannot cross file systems, so the test proves nothing unless the two folders really
    // lie on different devices.
    ASSERT_NE(SmallTmpfs::DeviceOf(folder.path()), SmallTmpfs::DeviceOf(other.file(".")));
    Load("[S]\nk=old\n");
    ini.WriteString("S", "k", "new");
    ASSERT_TRUE(ini.Modified());
    dialogs.QueueSaveFile(other.file("b.ini"));
    // In Update mode the new file is built from the lines read from a.ini, with k refreshed; a.ini
    // itself stays untouched.
    ini.SaveAs();
    EXPECT_EQ(readFile(other.file("b.ini")), "[S]\r\nk=new\r\n");
    EXPECT_EQ(ini.FullPath(), other.file("b.ini"));
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(other.Contents(), std::vector<std::string>{"b.ini"});
    EXPECT_EQ(Saved(), "[S]\nk=old\n");
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.ktb")));
}

TEST_F(IniWriteTest, TemporaryFileIsNeverTheFileOrItsBackup)
{
    // The names are picked to collide: the backup of a.ini is a.ktb, the name its temporary file
    // would otherwise have, and data.ktb already carries that extension itself. A name without an
    // extension gets the backup extension appended.
    const struct {
        const char* name;
        const char* extention;
        const char* backup;
    } cases[] = {{"a.ini", "ktb", "a.ktb"}, {"data.ktb", "bak", "data.bak"}, {"plain", "ktb", "plain.ktb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.file("t"));
        std::filesystem::create_directory(folder.file("t"));
        const std::string path = folder.file("t/") + c.name;
        writeFile(path, "[S]\r\nk=old\r\n");
        TktINI_File file;
        file.SetBackupExtention(c.extention);
        file.SetFilename(path);
        file.Read();
        file.WriteString("S", "k", "new");
        file.Save();
        EXPECT_EQ(readFile(path), "[S]\r\nk=new\r\n");
        EXPECT_EQ(readFile(folder.file("t/") + c.backup), "[S]\r\nk=old\r\n");
        // Exactly the file and its backup may remain; a third entry would be a leftover temporary
        // file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("t")),
                                std::filesystem::directory_iterator()),
                  2);
        EXPECT_FALSE(file.Modified());
    }
}

TEST_F(IniWriteTest, FailedWriteNeverReplacesTheFile)
{
    SmallTmpfs small(folder.file("small"));
    if (!small.Mounted())
        GTEST_SKIP() << small.Why() << " (the test needs a small file system to fill)";
    const std::string previous = "[S]\r\nk=old\r\n[T]\r\nt=1\r\n";
    writeFile(small.file("a.ini"), previous);
    ini.SetFilename(small.file("a.ini"));
    ini.Read();
    for (int i = 0; i < 2000; ++i)
        ini.WriteString("S", "key" + std::to_string(i), std::string(60, 'v'));   // far more than 64 KiB
    // Update would leave out the 2000 new keys, as they have no line in the old file. Their values
    // alone come to 120,000 bytes, against 65,536 in 64 KiB.
    ini.SetWriteMode(ktWM_Generate);
    std::string offered;
    // Returning true makes Save() come back without an exception, so the state after the failure
    // can be examined.
    ini.OnWriteError = [&offered](TktCustomFile_IO&, const std::string& name, const std::exception& e) {
        offered = name + ": " + e.what();
        return true;
    };
    ini.OnReadError = [](TktCustomFile_IO&, const std::string&, const std::exception&) { return true; };

    ini.Save();   // the disk fills up
    EXPECT_NE(offered.find(small.file("a.ini") + ": "), std::string::npos) << offered;
    EXPECT_EQ(readFile(small.file("a.ini")), previous);
    EXPECT_EQ(small.Contents(), std::vector<std::string>{"a.ini"});
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.FullPath(), small.file("a.ini"));

    ASSERT_TRUE(small.MakeReadOnly());
    // With no handler to take the error, the exception itself reaches the catch below.
    ini.OnWriteError = nullptr;
    ini.SetWriteMode(ktWM_Update);
    try {
        ini.Save();
        ADD_FAILURE() << "a save onto a read-only file system succeeded";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, EROFS);
        EXPECT_NE(std::string(e.what()).find(" - Floppy is write protected"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(small.file("a.ini")), previous);
    EXPECT_EQ(small.Contents(), std::vector<std::string>{"a.ini"});
    EXPECT_TRUE(ini.Modified());
}

TEST_F(IniWriteTest, ByteOrderMarkIsSkippedAndKept)
{
    const std::string bom = "\xEF\xBB\xBF";
    // If the mark were not skipped, the first line would not begin with "[", and alias would end
    // up in __StartOfFile. Both the update and the section replacement have to put it back in
    // front.
    Load(bom + "[Database]\r\nalias=Demo\r\n");
    EXPECT_EQ(ini.ReadString("Database", "alias"), "Demo");
    ini.WriteString("Database", "alias", "Other");
    ini.Save();
    EXPECT_EQ(Saved(), bom + "[Database]\r\nalias=Other\r\n");
    ini.SetWriteMode(ktWM_AddSection);
    ini.Save();
    EXPECT_EQ(Saved(), bom + "[Database]\r\nalias = Other\r\n");
}

// A key that itself begins with the mark's bytes keeps them: the saved file
// gets a mark of its own in front.
TEST_F(IniWriteTest, KeyBeginningWithTheMarksBytesSurvivesAGeneratedSave)
{
    const std::string bom = "\xEF\xBB\xBF";
    // The leading blank keeps these bytes away from the very start of the file, so they are read
    // as part of the key.
    Load(" " + bom + "top = 2\r\nnote = 1\r\n");
    ini.SetWriteMode(ktWM_Generate);
    ini.Save();
    TktINI_File back;
    std::istringstream saved(Saved());
    // Reading drops one mark at the start. Had the save not added its own, the key would lose its
    // first three bytes and come back as "top", which the last check excludes.
    back.ReadFromText(saved);
    EXPECT_EQ(back.ReadString(TktINI_File::StartOfFile, bom + "top"), "2");
    EXPECT_EQ(back.ReadString(TktINI_File::StartOfFile, "top"), "");
}

} // namespace
