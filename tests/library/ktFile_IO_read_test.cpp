/*
 * Follows a TktFile_IO from choosing a path to delivering the content of a real file in a
 * temporary folder. What is read goes to a linked text control or to the OnRead handler, and
 * OnReadComplete then reports success. A missing file can lead to the open dialog, to OnNotFound
 * or to an exception, and OnReadError may take over an exception. The tests set up handlers and
 * queued dialog answers before the read, because it runs synchronously.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <istream>
#include <iterator>
#include <sys/stat.h>

#include "ktFile_IO.h"
#include "library_fixture.h"

namespace {

using testsupport::writeFile;

// Another kind of text control, to tell control classes apart.
class TOtherTextControl : public TktMemoryTextControl {};

// Counts completed reads for the tests, which can so tell a silent failure (0) from a finished
// read (1). No control is linked at first; tests that need the memo link it themselves.
class FileIOReadTest : public LibraryTest {
protected:
    TktFile_IO file;
    TktMemoryTextControl memo;
    int readComplete = 0;

    FileIOReadTest()
    {
        file.OnReadComplete = [this](TktCustomFile_IO&) { ++readComplete; };
    }
};

TEST_F(FileIOReadTest, NameAndFolder)
{
    EXPECT_EQ(file.Directory(), Dir()) << "starts in the program's folder";
    file.SetFilename("/data/x.txt");
    EXPECT_EQ(file.Filename(), "x.txt");
    EXPECT_EQ(file.Directory(), "/data/");
    EXPECT_EQ(file.FullPath(), "/data/x.txt");
    // A bare name keeps the folder set before, while a name with a folder part replaces it.
    file.SetFilename("y.txt");
    EXPECT_EQ(file.FullPath(), "/data/y.txt");
    file.SetFilename("sub/z.txt");
    EXPECT_EQ(file.Directory(), "sub/") << "a relative folder part";

    // What follows the last slash is dropped, so /data gives / and data gives an empty folder. The
    // file name z.txt stays from the call above, and an empty folder still puts a slash before it
    // in the full path.
    const struct {
        const char* value;
        const char* directory;
        const char* fullPath;
    } cases[] = {{"/data", "/", "/z.txt"},
                 {"/data/", "/data/", "/data/z.txt"},
                 {"data", "", "/z.txt"},
                 {"/home/ann/c:odd/", "/home/ann/c:odd/", "/home/ann/c:odd/z.txt"}};
    for (const auto& c : cases) {
        file.SetDirectory(c.value);
        EXPECT_EQ(file.Directory(), c.directory) << c.value;
        EXPECT_EQ(file.FullPath(), c.fullPath) << c.value;
    }
}

TEST_F(FileIOReadTest, FilterAsRead)
{
    EXPECT_EQ(file.Filter(), "All Files (*.*)|*.*");
    // A value without a bar is a shorthand for a ready-made filter. One that contains bars, as
    // further down, comes back unchanged.
    file.SetFilter("pas");
    EXPECT_TRUE(file.Filter().starts_with("Text Files|*.ini;*.txt;*.log;*.dat;*.cfg;*.pas;*.dfm;*.dpr|"));
    file.SetFilter("c");
    EXPECT_TRUE(file.Filter().find("C++ Source (*.c *.cpp *.h *.hpp)") != std::string::npos);
    file.SetFilter("Text files (*.txt)|*.txt|All|*.*");
    EXPECT_EQ(file.Filter(), "Text files (*.txt)|*.txt|All|*.*");

    // With no filter of its own, the component answers with a default that depends on whether a
    // text control is linked.
    file.SetFilter("");
    file.SetControl(&memo);
    EXPECT_EQ(file.Filter(), ktTextFilesFilter);
    file.SetFilter("*.dat|*.dat");
    // The filter survives a change of control as long as the class stays the same. A different
    // class, or no control, empties it and the default shows through again.
    TktMemoryTextControl sameKind;
    file.SetControl(&sameKind);
    EXPECT_EQ(file.Filter(), "*.dat|*.dat") << "same kind of control keeps the filter";
    TOtherTextControl otherKind;
    file.SetControl(&otherKind);
    EXPECT_EQ(file.Filter(), ktTextFilesFilter) << "another kind empties it";
    file.SetFilter("*.dat|*.dat");
    file.SetControl(nullptr);
    EXPECT_EQ(file.Filter(), ktAllFilesFilter);
}

TEST_F(FileIOReadTest, ControlThatGoesAwayIsForgotten)
{
    {
        // The control is destroyed at the end of this block while still linked. The component must
        // drop its pointer then, or the OpenFile below would write to a dead object.
        TktMemoryTextControl shortLived;
        file.SetControl(&shortLived);
        EXPECT_EQ(file.Control(), &shortLived);
    }
    EXPECT_EQ(file.Control(), nullptr);
    writeFile(folder.file("a.txt"), "x\n");
    EXPECT_NO_THROW(file.OpenFile(folder.file("a.txt")));
}

TEST_F(FileIOReadTest, ReadsLinesIntoTheControl)
{
    // Mixed line ends and a last line without one must still give three lines.
    writeFile(folder.file("a.txt"), "one\r\ntwo\nthree");
    file.SetControl(&memo);
    // The flag is raised beforehand so that the later false proves that reading resets it.
    memo.SetModified(true);
    file.OpenFile(folder.file("a.txt"));
    EXPECT_EQ(memo.Lines().Lines(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_FALSE(file.Modified());
    EXPECT_FALSE(memo.Modified());
    EXPECT_EQ(readComplete, 1);
    memo.SetModified(true);
    EXPECT_TRUE(file.Modified()) << "the control's own flag";
}

TEST_F(FileIOReadTest, ReadsThroughOnRead)
{
    // The bytes 0x01 and 0xFF are neither line ends nor valid text, and must reach the handler
    // unaltered.
    writeFile(folder.file("a.txt"), "content\x01\xff");
    std::string seen;
    file.OnRead = [&seen](TktCustomFile_IO&, std::istream& in) {
        seen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    file.SetModified(true);
    file.OpenFile(folder.file("a.txt"));
    EXPECT_EQ(seen, "content\x01\xff");
    EXPECT_FALSE(file.Modified());
    EXPECT_EQ(readComplete, 1);
}

TEST_F(FileIOReadTest, WithoutControlOrOnReadNothingFires)
{
    writeFile(folder.file("a.txt"), "x");
    // With no control and no handler there is nowhere to put the content, so the call ends without
    // an error and without a completion event.
    file.OpenFile(folder.file("a.txt"));
    EXPECT_EQ(readComplete, 0);
}

TEST_F(FileIOReadTest, ReadErrorOfferedToOnReadError)
{
    writeFile(folder.file("a.txt"), "x");
    file.OnRead = [](TktCustomFile_IO&, std::istream&) { throw std::runtime_error("bad data"); };
    std::string offeredFile, offeredMessage;
    // The handler below captures this by reference, so one assignment later makes the same handler
    // decline the error.
    bool handled = true;
    file.OnReadError = [&](TktCustomFile_IO&, const std::string& name, const std::exception& e) {
        offeredFile = name;
        offeredMessage = e.what();
        return handled;
    };
    EXPECT_NO_THROW(file.OpenFile(folder.file("a.txt")));
    EXPECT_EQ(offeredFile, folder.file("a.txt"));
    EXPECT_EQ(offeredMessage, "bad data");
    EXPECT_EQ(readComplete, 0);

    // False from the handler means not dealt with, and the error is thrown on to the caller with
    // its own type. Read can be called without a name because the failed open kept it.
    handled = false;
    EXPECT_THROW(file.Read(), std::runtime_error);
}

TEST_F(FileIOReadTest, MissingFileWithoutHandlerIsFileOpenError)
{
    file.SetFilename(folder.file("missing.txt"));
    try {
        file.Read();
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "File not found\n\n        " + folder.file("missing.txt"));
    }
    // The same failure with a handler that returns true: it receives the full path, and Read
    // returns normally without reporting completion.
    std::string offered;
    file.OnReadError = [&offered](TktCustomFile_IO&, const std::string& name, const std::exception&) {
        offered = name;
        return true;
    };
    EXPECT_NO_THROW(file.Read());
    EXPECT_EQ(offered, folder.file("missing.txt"));
    EXPECT_EQ(readComplete, 0);
}

TEST_F(FileIOReadTest, MissingFileGoesToOnNotFound)
{
    std::string notFound;
    // With this handler set, a missing file counts as answered, so Read neither throws nor
    // completes.
    file.OnNotFound = [&notFound](TktCustomFile_IO&, const std::string& name) { notFound = name; };
    file.SetFilename(folder.file("missing.txt"));
    file.Read();
    EXPECT_EQ(notFound, folder.file("missing.txt"));
    EXPECT_EQ(readComplete, 0);
}

TEST_F(FileIOReadTest, MissingFileOffersTheOpenDialog)
{
    writeFile(folder.file("picked.txt"), "picked\n");
    file.SetControl(&memo);
    file.SetAutoOpenDialog(true);
    file.SetOpenDialogTitle("Find the data file");
    file.SetFilename(folder.file("missing.txt"));
    // The answer has to be queued before Read, since the scripted dialogs throw on a question
    // without one.
    dialogs.QueueOpenFile(folder.file("picked.txt"));
    file.Read();
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    const TktFileDialogRequest& request = dialogs.Calls[0].Request;
    EXPECT_EQ(request.Title, "Find the data file");
    EXPECT_EQ(request.FileName, "missing.txt");
    EXPECT_EQ(request.InitialDir, Dir());
    // No filter was set, so the request carries the default for a linked text control.
    EXPECT_EQ(request.Filter, ktTextFilesFilter);
    EXPECT_EQ(file.Filename(), "picked.txt");
    EXPECT_EQ(memo.Lines()[0], "picked");

    std::string notFound;
    file.OnNotFound = [&notFound](TktCustomFile_IO&, const std::string& name) { notFound = name; };
    // The bare name takes the folder of picked.txt, which became the current file through the
    // dialog.
    file.SetFilename("gone.txt");
    dialogs.QueueOpenFile(std::nullopt);
    file.Read();
    EXPECT_EQ(notFound, folder.file("gone.txt")) << "a cancelled dialog falls back to OnNotFound";
}

TEST_F(FileIOReadTest, LoadedReadsOnceWhenAsked)
{
    writeFile(folder.file("a.txt"), "x\n");
    file.SetFilename(folder.file("a.txt"));
    file.SetControl(&memo);
    file.Loaded();
    EXPECT_EQ(readComplete, 0) << "OpenOnLoad is false by default";
    file.SetOpenOnLoad(true);
    // Loaded clears the OpenOnLoad flag after acting on it, so a further call would not read the
    // file again.
    file.Loaded();
    EXPECT_EQ(readComplete, 1);
    EXPECT_FALSE(file.OpenOnLoad());
}

TEST_F(FileIOReadTest, FolderAtThePathIsNoFile)
{
    // The trailing slash makes the whole path the folder. The bare name then points at an entry
    // that exists but is a directory, which must be refused like a file that cannot be opened.
    file.SetFilename(folder.path() + "/");
    file.SetFilename("sub");
    std::filesystem::create_directory(folder.file("sub"));
    EXPECT_THROW(file.Read(), EFOpenError);
}

// Reading a FIFO would wait for a writer, a device could answer for ever.
TEST_F(FileIOReadTest, SpecialFileIsReportedAsUnreadable)
{
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/null"), folder.file("pipe")}) {
        SCOPED_TRACE(path);
        file.SetFilename(path);
        try {
            file.Read();
            // ADD_FAILURE records the failure and goes on, so the second path is still tried; FAIL
            // would leave the test here.
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". It is not a regular file");
        }
    }
    EXPECT_EQ(readComplete, 0);
}

} // namespace
