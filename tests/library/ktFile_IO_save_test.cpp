/*
 * Follows saving in a TktFile_IO, from the edited lines of a control or an OnWrite handler to the
 * bytes on disk, and the dialogs around it. With backups on, the new content goes to a temporary
 * file first; then the old backup is deleted, the current file is copied to the backup name, and
 * the temporary file takes its place. The tests make these steps fail, by overrides or by real
 * file system obstacles, and compare file contents and the folder listing. Dialog answers are
 * queued beforehand in the order in which the questions come.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <istream>
#include <ostream>
#include <set>
#include <unistd.h>

#include "ktFile_IO.h"
#include "library_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// A file component whose swap fails at one chosen step.
class TFaultyFile_IO : public TktFile_IO {
public:
    // The values follow the order in which a save with backup runs its steps.
    enum class Step { None, DeleteBackup, CreateBackup, Replace };
    Step FailAt = Step::None;

protected:
    bool DeleteBackupFile(const std::string& backup) override
    {
        // For the chosen step the base method is not called, so the disk stays as the step before
        // left it and the save sees false. For other steps the real operation runs, which keeps
        // the rest of the swap genuine.
        return FailAt != Step::DeleteBackup && TktFile_IO::DeleteBackupFile(backup);
    }
    bool CreateBackupFile(const std::string& file, const std::string& backup) override
    {
        return FailAt != Step::CreateBackup && TktFile_IO::CreateBackupFile(file, backup);
    }
    bool ReplaceFile(const std::string& temp, const std::string& target) override
    {
        return FailAt != Step::Replace && TktFile_IO::ReplaceFile(temp, target);
    }
};

// Links a memo to a component that has no fault set at first, so ordinary saves run through the
// real steps. Completed saves are counted, to tell a finished save from one whose error was merely
// handled.
class FileIOSaveTest : public LibraryTest {
protected:
    TFaultyFile_IO file;
    TktMemoryTextControl memo;
    int writeComplete = 0;

    FileIOSaveTest()
    {
        file.SetControl(&memo);
        file.OnWriteComplete = [this](TktCustomFile_IO&) { ++writeComplete; };
    }

    // Stands for a user's change: new lines plus the modified flag. QuerySaveChanges asks its
    // question because of that flag.
    void Edit(std::initializer_list<std::string> lines)
    {
        memo.SetLines(TStringList(lines));
        memo.SetModified(true);
    }

    // The bare names of everything in the folder. Comparing the whole set also exposes a leftover
    // temporary or backup file that a test did not expect.
    std::set<std::string> FolderContents() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(FileIOSaveTest, WriteToWritesTheControlsLines)
{
    Edit({"one", "two"});
    file.WriteTo(folder.file("notes.txt"));
    // Each line is ended with CR LF, the last one included.
    EXPECT_EQ(readFile(folder.file("notes.txt")), "one\r\ntwo\r\n");
    EXPECT_FALSE(file.Modified());
    EXPECT_EQ(writeComplete, 1);
    EXPECT_EQ(FolderContents(), std::set<std::string>{"notes.txt"});
}

TEST_F(FileIOSaveTest, WriteToThroughOnWrite)
{
    // No control is linked here, so the handler is the only source of content.
    TktFile_IO plain;
    plain.OnWrite = [](TktCustomFile_IO&, std::ostream& out) { out << "from the event"; };
    plain.WriteTo(folder.file("e.txt"));
    EXPECT_EQ(readFile(folder.file("e.txt")), "from the event");

    // Neither a control nor OnWrite is present. The save must not create an empty file, and must
    // not report completion for it.
    TktFile_IO silent;
    int completed = 0;
    silent.OnWriteComplete = [&completed](TktCustomFile_IO&) { ++completed; };
    silent.WriteTo(folder.file("none.txt"));
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(fs::exists(folder.file("none.txt"))) << "nothing to write with";
}

TEST_F(FileIOSaveTest, BackupSaveKeepsThePreviousVersion)
{
    writeFile(folder.file("notes.txt"), "original\r\n");
    // The save puts a new file in place of the old one, so the mode 0640 survives only if it is
    // carried over; the check at the end covers that.
    fs::permissions(folder.file("notes.txt"), fs::perms(0640));
    file.SetMakeBackup(true);
    Edit({"first"});
    file.WriteTo(folder.file("notes.txt"));
    // The second save replaces the backup of the first, so original is gone and notes.bak holds
    // first, one version back.
    Edit({"second"});
    file.Save();
    EXPECT_EQ(readFile(folder.file("notes.txt")), "second\r\n");
    EXPECT_EQ(readFile(folder.file("notes.bak")), "first\r\n");
    EXPECT_EQ(FolderContents(), (std::set<std::string>{"notes.txt", "notes.bak"})) << "no temporary file left";
    EXPECT_EQ(fs::status(folder.file("notes.txt")).permissions(), fs::perms(0640));
    EXPECT_EQ(writeComplete, 2);
}

TEST_F(FileIOSaveTest, BackupExtensionRules)
{
    // An ordinary extension replaces the last one only, so a.b.txt with old gives a.b.old. A ~ is
    // put in front of the existing extension instead, turning txt into ~txt. An empty value or a
    // single dot stands for bak.
    const struct {
        const char* extention;
        const char* filename;
        const char* backup;
    } cases[] = {{"", "notes.txt", "notes.bak"},   {"bak", "x.ini", "x.bak"},  {"~", "notes.txt", "notes.~txt"},
                 {"~", "notes", "notes.~"},         {".", "notes.txt", "notes.bak"}, {"old", "a.b.txt", "a.b.old"},
                 {"", "noext", "noext.bak"}};
    for (const auto& c : cases) {
        TktFile_IO backedUp;
        TktMemoryTextControl text;
        backedUp.SetControl(&text);
        backedUp.SetMakeBackup(true);
        backedUp.SetBackupExtention(c.extention);
        writeFile(folder.file(c.filename), "old");
        text.SetLines(TStringList{"new"});
        backedUp.WriteTo(folder.file(c.filename));
        EXPECT_EQ(readFile(folder.file(c.backup)), "old") << c.extention << " " << c.filename;
        // Several rows share the name notes.bak, so both files are removed; otherwise an earlier
        // row's backup could satisfy a later check.
        fs::remove(folder.file(c.filename));
        fs::remove(folder.file(c.backup));
    }
    // The ~ is lost when backups are switched off, and the getter reports the empty value as bak.
    file.SetBackupExtention("~");
    file.SetMakeBackup(false);
    EXPECT_EQ(file.BackupExtention(), "bak") << "turning backups off empties the extension";
}

TEST_F(FileIOSaveTest, BackupNameEqualToTheFileNeverDeletesIt)
{
    // With the default extension the backup of x.bak would be x.bak itself. Running the usual
    // steps would delete the only copy as an old backup, so the save has to do without a backup
    // here.
    writeFile(folder.file("x.bak"), "old");
    file.SetMakeBackup(true);
    Edit({"new"});
    file.WriteTo(folder.file("x.bak"));
    EXPECT_EQ(readFile(folder.file("x.bak")), "new\r\n");
    EXPECT_EQ(FolderContents(), std::set<std::string>{"x.bak"});
}

TEST_F(FileIOSaveTest, EachSwapFailureLeavesThePreviousFileInPlace)
{
    // The backup column shows how far the swap came. If the delete fails, older is still there; if
    // the copy fails, the old backup is already gone; if the replace fails, the fresh backup
    // already holds previous. In each case data.txt itself is untouched.
    const struct {
        TFaultyFile_IO::Step step;
        const char* message;
        const char* backup;   // content of data.bak afterwards, nullptr: none
    } cases[] = {{TFaultyFile_IO::Step::DeleteBackup, "Unable to delete backup file.", "older"},
                 {TFaultyFile_IO::Step::CreateBackup, "Unable to create backup file.", nullptr},
                 {TFaultyFile_IO::Step::Replace, "Unable to complete the file save.", "previous"}};
    file.SetMakeBackup(true);
    for (const auto& c : cases) {
        // Both files are written anew in each round, because the previous failure may have removed
        // or replaced data.bak.
        writeFile(folder.file("data.txt"), "previous");
        writeFile(folder.file("data.bak"), "older");
        file.FailAt = c.step;
        Edit({"new"});
        try {
            file.WriteTo(folder.file("data.txt"));
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(readFile(folder.file("data.txt")), "previous") << c.message;
        if (c.backup)
            EXPECT_EQ(readFile(folder.file("data.bak")), c.backup) << c.message;
        else
            EXPECT_FALSE(fs::exists(folder.file("data.bak"))) << c.message;
        // Two files where a backup remains and one where it does not; a higher number would mean a
        // forgotten temporary file.
        EXPECT_EQ(FolderContents().size(), c.backup ? 2u : 1u) << "no temporary file left: " << c.message;
    }
}

TEST_F(FileIOSaveTest, RealFileSystemFailuresLeaveThePreviousFile)
{
    file.SetMakeBackup(true);
    writeFile(folder.file("data.txt"), "previous");

    // The backup name is taken by a folder: the backup cannot be made.
    fs::create_directory(folder.file("data.bak"));
    // A folder with something in it cannot be removed by a plain delete, as an empty one could, so
    // the obstacle stays in place.
    writeFile(folder.file("data.bak/inside"), "x");
    Edit({"new"});
    EXPECT_THROW(file.WriteTo(folder.file("data.txt")), std::runtime_error);
    EXPECT_EQ(readFile(folder.file("data.txt")), "previous");
    // The backup name must be free again, because the next part expects a backup to be made before
    // the rename fails.
    fs::remove_all(folder.file("data.bak"));

    // A temporary file on another file system cannot be renamed into place.
    if (fs::is_directory("/dev/shm")) {
        // The process number keeps test runs that go on at the same time from sharing a file in
        // this common folder.
        const std::string foreignTemp = "/dev/shm/ktFile_IO_test." + std::to_string(::getpid());
        file.SetTempFileName(foreignTemp);
        try {
            file.WriteTo(folder.file("data.txt"));
            ADD_FAILURE() << "rename across file systems succeeded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to complete the file save.");
        }
        EXPECT_EQ(readFile(folder.file("data.txt")), "previous");
        EXPECT_EQ(readFile(folder.file("data.bak")), "previous") << "the backup is a complete copy";
        // Removes the foreign file if the failed save left it; removing a missing file is not an
        // error here.
        fs::remove(foreignTemp);
    }

    // A temporary file in a missing folder cannot be written at all.
    file.SetTempFileName(folder.file("missing/temp"));
    // This fails while the content is being written, before the swap starts, hence the I/O error
    // type instead of a swap message.
    EXPECT_THROW(file.WriteTo(folder.file("data.txt")), EInOutError);
    EXPECT_EQ(readFile(folder.file("data.txt")), "previous");
}

TEST_F(FileIOSaveTest, WriteErrorsAreDecoratedAndOffered)
{
    TktFile_IO plain;
    // EROFS and ENOMEDIUM add a hint to the message, and EACCES leaves it as it was. The error
    // code must come through unchanged in all three rows.
    const struct {
        int code;
        const char* suffix;
    } cases[] = {{EROFS, " - Floppy is write protected"}, {ENOMEDIUM, " - No disk in floppy drive"}, {EACCES, ""}};
    for (const auto& c : cases) {
        plain.OnWrite = [&c](TktCustomFile_IO&, std::ostream&) { throw EInOutError("Cannot write", c.code); };
        // The handler of the previous round returns true and would swallow the error expected
        // next. It also refers to that round's offered string, which no longer exists.
        plain.OnWriteError = nullptr;
        try {
            plain.WriteTo(folder.file("w.txt"));
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Cannot write") + c.suffix);
            EXPECT_EQ(e.ErrorCode, c.code);
        }
        std::string offered;
        // The handler gets the message with its suffix already added, the same text that is thrown
        // without a handler.
        plain.OnWriteError = [&offered](TktCustomFile_IO&, const std::string& name, const std::exception& e) {
            offered = name + ": " + e.what();
            return true;
        };
        EXPECT_NO_THROW(plain.WriteTo(folder.file("w.txt")));
        EXPECT_EQ(offered, folder.file("w.txt") + ": Cannot write" + c.suffix);
    }
}

TEST_F(FileIOSaveTest, FailedBackupWriteLeavesOldFileAndNoTemporaryFile)
{
    writeFile(folder.file("data.txt"), "previous");
    TktFile_IO plain;
    plain.SetMakeBackup(true);
    // The error comes while the new content is being written, before the backup and replace steps.
    // So there must be neither a data.bak nor a temporary file afterwards.
    plain.OnWrite = [](TktCustomFile_IO&, std::ostream&) { throw std::runtime_error("disk full"); };
    EXPECT_THROW(plain.WriteTo(folder.file("data.txt")), std::runtime_error);
    EXPECT_EQ(readFile(folder.file("data.txt")), "previous");
    EXPECT_EQ(FolderContents(), std::set<std::string>{"data.txt"});
}

TEST_F(FileIOSaveTest, WriteToWithNothingToWriteLeavesNothingBehind)
{
    TktFile_IO plain;
    plain.SetMakeBackup(true);
    // Repeated calls would pile up temporary files if each left one behind.
    for (int i = 0; i < 3; ++i)
        plain.WriteTo(folder.file("x.txt"));
    EXPECT_EQ(FolderContents(), std::set<std::string>{});
}

TEST_F(FileIOSaveTest, FailedSwapIsNoCompletedSave)
{
    file.SetMakeBackup(true);
    fs::create_directory(folder.file("taken"));   // a folder where the file should go: the rename fails
    writeFile(folder.file("taken/inside"), "x");
    std::string offered;
    file.OnWriteError = [&offered](TktCustomFile_IO&, const std::string&, const std::exception& e) {
        offered = e.what();
        return true;
    };
    Edit({"unsaved"});
    // The answers are taken in order: Yes to saving the changes, then the path for the save
    // dialog, which appears because the component has no file name yet.
    dialogs.QueueAnswer(TktModalResult::Yes);
    dialogs.QueueSaveFile(folder.file("taken"));
    // The handler returned true, so nothing is thrown, but handled does not mean saved. False
    // tells the caller not to go on and discard the text, and both modified flags stay set so that
    // a later attempt asks again.
    EXPECT_FALSE(file.QuerySaveChanges()) << "the save did not complete";
    EXPECT_EQ(offered, "Unable to complete the file save.");
    EXPECT_TRUE(file.Modified());
    EXPECT_TRUE(memo.Modified());
    EXPECT_EQ(writeComplete, 0);
    EXPECT_EQ(FolderContents(), std::set<std::string>{"taken"});
}

TEST_F(FileIOSaveTest, ByteOrderMarkIsSkippedAndWrittenBack)
{
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string text;
        std::string saved;
    } cases[] = {{bom + "[Database]\r\nalias=Demo\r\n", bom + "[Database]\r\nalias=Demo\r\nx\r\n"},
                 {"[Database]\r\nalias=Demo\r\n", "[Database]\r\nalias=Demo\r\nx\r\n"}};
    // One component serves both rows, the file with the mark first. Opening the second must
    // therefore forget the mark of the first, or it would be added to a file that had none.
    for (const auto& c : cases) {
        writeFile(folder.file("rows.dat"), c.text);
        file.OpenFile(folder.file("rows.dat"));
        // The mark must not end up in the first line, where it would keep [Database] from being
        // recognised.
        EXPECT_EQ(memo.Lines(), (TStringList{"[Database]", "alias=Demo"}));
        Edit({"[Database]", "alias=Demo", "x"});
        file.Save();
        EXPECT_EQ(readFile(folder.file("rows.dat")), c.saved);
    }

    std::string seen;
    // Handlers are kept apart from the mark as well: OnRead starts behind it, and what OnWrite
    // puts out follows it, though neither handler mentions it.
    TktFile_IO events;
    events.OnRead = [&seen](TktCustomFile_IO&, std::istream& F) { std::getline(F, seen); };
    events.OnWrite = [](TktCustomFile_IO&, std::ostream& F) { F << "written"; };
    writeFile(folder.file("events.dat"), bom + "first");
    events.OpenFile(folder.file("events.dat"));
    EXPECT_EQ(seen, "first");
    events.Save();
    EXPECT_EQ(readFile(folder.file("events.dat")), bom + "written");
}

TEST_F(FileIOSaveTest, SaveAsDialogAndOverwriteQuestion)
{
    file.SetSaveDialogTitle("Save the notes");
    file.SetFilename(folder.file("notes.txt"));
    Edit({"text"});

    // An empty answer stands for a cancelled dialog, after which nothing may be written.
    dialogs.QueueSaveFile(std::nullopt);
    file.SaveAs();
    EXPECT_FALSE(fs::exists(folder.file("notes.txt")));
    EXPECT_EQ(dialogs.Calls[0].Request.Title, "Save the notes");
    EXPECT_EQ(dialogs.Calls[0].Request.FileName, "notes.txt");
    EXPECT_EQ(dialogs.Calls[0].Request.InitialDir, Dir());

    writeFile(folder.file("taken.txt"), "keep");
    // Each round uses two answers, first the chosen path and then the reply to the overwrite
    // question, which is asked because the file exists. No and Cancel both leave it alone.
    for (TktModalResult answer : {TktModalResult::No, TktModalResult::Cancel}) {
        dialogs.QueueSaveFile(folder.file("taken.txt"));
        dialogs.QueueAnswer(answer);
        file.SaveAs();
        EXPECT_EQ(readFile(folder.file("taken.txt")), "keep");
    }
    EXPECT_EQ(dialogs.Calls.back().Text, "OK to overwrite " + folder.file("taken.txt"));

    dialogs.QueueSaveFile(folder.file("taken.txt"));
    dialogs.QueueAnswer(TktModalResult::Yes);
    file.SaveAs();
    EXPECT_EQ(readFile(folder.file("taken.txt")), "text\r\n");
    // A completed SaveAs takes over the chosen name, so later calls of Save go there.
    EXPECT_EQ(file.Filename(), "taken.txt");

    std::string savedTo;
    // OnSave takes the place of the writing: it is handed the path and no file appears. The chosen
    // name is not taken over either, which is why the Save below still hands out taken.txt and not
    // fresh.txt.
    file.OnSave = [&savedTo](TktCustomFile_IO&, const std::string& name) { savedTo = name; };
    dialogs.QueueSaveFile(folder.file("fresh.txt"));
    file.SaveAs();
    EXPECT_EQ(savedTo, folder.file("fresh.txt"));
    EXPECT_FALSE(fs::exists(folder.file("fresh.txt")));
    file.Save();
    EXPECT_EQ(savedTo, folder.file("taken.txt")) << "Save hands FullPath to OnSave";
    // An answer left over would mean that an expected question was not asked.
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST_F(FileIOSaveTest, QuerySaveChangesAnswers)
{
    EXPECT_TRUE(file.QuerySaveChanges()) << "nothing modified, nothing asked";
    EXPECT_TRUE(dialogs.Calls.empty());

    Edit({"changed"});
    dialogs.QueueAnswer(TktModalResult::Cancel);
    EXPECT_FALSE(file.QuerySaveChanges());
    EXPECT_EQ(dialogs.Calls[0].Caption, "Save Changes");
    EXPECT_EQ(dialogs.Calls[0].Text, "Do you want to save your changes?");
    EXPECT_EQ(dialogs.Calls[0].Buttons, TktMsgButtons::YesNoCancel);
    EXPECT_EQ(dialogs.Calls[0].Icon, TktMsgIcon::Question);

    // No lets the caller go on, yet the text stays modified. The next call therefore asks again
    // and uses the Yes queued below.
    dialogs.QueueAnswer(TktModalResult::No);
    EXPECT_TRUE(file.QuerySaveChanges());

    // Yes alone does not settle it: no file name is set, so the save dialog follows, and
    // cancelling that counts as not saved.
    dialogs.QueueAnswer(TktModalResult::Yes);
    dialogs.QueueSaveFile(std::nullopt);
    EXPECT_FALSE(file.QuerySaveChanges()) << "the save dialog was cancelled";

    dialogs.QueueAnswer(TktModalResult::Yes);
    dialogs.QueueSaveFile(folder.file("saved.txt"));
    EXPECT_TRUE(file.QuerySaveChanges());
    EXPECT_EQ(readFile(folder.file("saved.txt")), "changed\r\n");
}

TEST_F(FileIOSaveTest, OpenWithDialog)
{
    writeFile(folder.file("in.txt"), "loaded\n");
    Edit({"unsaved"});
    // No open file answer is queued, so a dialog shown in spite of Cancel would throw.
    dialogs.QueueAnswer(TktModalResult::Cancel);
    file.OpenWithDialog();
    EXPECT_EQ(dialogs.Calls.size(), 1u) << "no open dialog after Cancel";
    EXPECT_EQ(memo.Lines()[0], "unsaved");

    // Without unsaved changes the question is skipped, and the open dialog is the first and only
    // one that needs an answer.
    memo.SetModified(false);
    file.SetFilename(folder.file("previous.txt"));
    dialogs.QueueOpenFile(folder.file("in.txt"));
    file.OpenWithDialog();
    EXPECT_EQ(dialogs.Calls.back().Request.FileName, "") << "no proposed name";
    EXPECT_EQ(memo.Lines()[0], "loaded");
    EXPECT_EQ(file.Filename(), "in.txt");

    std::string opened;
    // OnOpen replaces the reading just as OnSave replaces the writing: the handler gets the path
    // and the memo keeps its lines.
    file.OnOpen = [&opened](TktCustomFile_IO&, const std::string& name) { opened = name; };
    memo.SetLines(TStringList{"untouched"});
    dialogs.QueueOpenFile(folder.file("in.txt"));
    file.OpenWithDialog();
    EXPECT_EQ(opened, folder.file("in.txt"));
    EXPECT_EQ(memo.Lines()[0], "untouched");
}

TEST_F(FileIOSaveTest, NewFileEmptiesTheControlAndName)
{
    file.SetFilename(folder.file("notes.txt"));
    memo.SetLines(TStringList{"text"});
    // No dialog answer is queued, so the memo must count as unmodified here; a question about
    // unsaved changes would throw.
    file.NewFile();
    EXPECT_TRUE(memo.Lines().Empty());
    EXPECT_EQ(file.Filename(), "");
    EXPECT_EQ(file.Directory(), Dir());
}

TEST_F(FileIOSaveTest, OpenActionFollowsItsLink)
{
    TAction_ktFileOpen open;
    // An action without a component is disabled, and Execute answers false instead of reaching
    // through the missing link.
    EXPECT_EQ(open.Caption, "&Open...");
    EXPECT_FALSE(open.Enabled());
    EXPECT_FALSE(open.Execute());
    {
        TktFile_IO linked;
        open.SetktFile_IO(&linked);
        EXPECT_TRUE(open.Enabled());
        // The dialog is cancelled, yet Execute returns true, because its result tells that the
        // action was carried out and not that a file was opened.
        dialogs.QueueOpenFile(std::nullopt);
        EXPECT_TRUE(open.Execute());
        EXPECT_EQ(dialogs.Calls.size(), 1u);
        EXPECT_EQ(dialogs.Calls[0].CallKind, TktScriptedDialogs::Kind::OpenFile);
    }
    // The component was destroyed at the end of the block above. The action must clear its pointer
    // at that moment, since Enabled and Execute would otherwise use a dead object.
    EXPECT_EQ(open.ktFile_IO(), nullptr) << "the link goes with the component";
    EXPECT_FALSE(open.Enabled());
}

} // namespace
