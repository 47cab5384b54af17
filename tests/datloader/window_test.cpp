// Datloader's window on the offscreen platform, against fresh embedded
// databases: the unattended run, interactive use, and what the window holds.

#include "Datloader_frm.h"

#include "Csv_dialog.h"

#include "ErrorBox.h"
#include "config_home.h"
#include "FaultInjection.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"
#include "ktScriptedDialogs.h"
#include "test_database.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempFolder;
using testsupport::TestDatabase;

// CODE holds five characters, and the tests depend on it: C1999 just fits, while TOOLONG, with
// seven, makes its record fail.
const char* const kSchema = R"(
CREATE TABLE COLOURS (CODE VARCHAR(5) NOT NULL PRIMARY KEY, NAME VARCHAR(40));
CREATE TABLE SIZES (CODE VARCHAR(5) NOT NULL PRIMARY KEY, LABEL VARCHAR(40));
)";

const char* const kColours = "[Database]\nalias = Test\n\n[COLOURS]\nCODE\tNAME\nAction = Append\nR\tRed\nG\tGreen\n";
const char* const kSizes = "[Database]\nalias = Test\n\n[SIZES]\nCODE\tLABEL\nAction = Append\nS\tSmall\n";
const char* const kBadColour = "[Database]\nalias = Test\n\n[COLOURS]\nCODE\tNAME\nAction = Append\nTOOLONG\tRed\n";

// Gives each test its own database, program folder and data folder, and collects error messages
// instead of showing them. A test calls Start with its arguments, works the window and checks it,
// and last reads the tables with Codes, which destroys the window and the session.
class DatloaderWindow : public ::testing::Test {
protected:
    DatloaderWindow() : db_(kSchema)
    {
        testsupport::writeFile(program_.file("Firebird_Aliases.ini"), "[Databases]\nTest = " + db_.location() + "\n");
        ktSetProgramPath(program_.file("datloader"));
        // The sink captures this fixture, so the destructor has to put the previous one back
        // before errors_ goes away.
        previousSink_ =
            gui::SetErrorSink([this](const QString&, const QString& message) { errors_.push_back(message.toStdString()); });
    }

    ~DatloaderWindow() override
    {
        // The window was built on a reference to the session, so it goes first. The rest undoes
        // process-wide state (command line, program path, end request, error sink) that would
        // otherwise reach the next test.
        form_.reset();
        session_.reset();
        FreeFirebird_Location();
        ktResetCommandLine();
        ktSetProgramPath("");
        ktClearTerminateRequest();
        gui::SetErrorSink(previousSink_);
    }

    // Starts the program's session and window with these command-line
    // arguments and lets the window's show handler run.
    void Start(std::vector<std::string> args)
    {
        // A test may call Start more than once, so an earlier window is destroyed before the
        // session it refers to. errors_ is not cleared here; messages add up over the calls.
        form_.reset();
        session_.reset();
        // The first argument is the program's own path, as in argv, so callers pass the options
        // alone.
        args.insert(args.begin(), program_.file("datloader"));
        ktSetCommandLine(args);
        FreeFirebird_Location();
        session_ = std::make_unique<TChildDataModule>();
        form_ = std::make_unique<TForm1>(*session_);
        form_->show();
        // The show handler needs the event loop to run before it can start a load. Without this
        // step WaitForRun could find nothing running yet and return too early.
        Settle();
        WaitForRun();
    }

    // Lets a load started from the window run to its end (a generous bound).
    void WaitForRun()
    {
        QElapsedTimer waited;
        waited.start();
        // qWait keeps processing events, so the window stays responsive during the load. Running
        // into the two-minute bound reports nothing by itself; the checks that follow have to
        // notice it.
        while (form_->Running() && waited.elapsed() < 120000)
            QTest::qWait(10);
        Settle();
    }

    static void Settle()
    {
        // Handling one event can post another, so a single pass might leave work behind. Five
        // passes with short waits take at least about 50 milliseconds.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }

    std::string DataFile(const std::string& name, const std::string& content)
    {
        testsupport::writeFile(data_.file(name), content);
        return data_.file(name);
    }

    // The codes in a table, read once the window and its session have let go of the database.
    std::string Codes(const std::string& table)
    {
        // Both pointers stay null afterwards, so a test must check the window before it calls
        // this. Calling it again for another table is fine, since resetting a null pointer does
        // nothing.
        form_.reset();
        session_.reset();
        std::string codes;
        // Drops the padding and line ends of isql and joins the codes in sorted order: rows R and
        // G give "GR", and an empty table gives an empty string.
        for (char c : db_.isql("SET HEADING OFF;\nSELECT CODE FROM " + table + " ORDER BY 1;\n"))
            if (c != ' ' && c != '\n' && c != '\r')
                codes += c;
        return codes;
    }

    std::string Status() const { return form_->statusBar()->currentMessage().toStdString(); }

    // Members are destroyed in reverse order, so the database outlives the session and the window,
    // even without the explicit resets in the destructor.
    TestDatabase db_;
    TempFolder program_;
    TempFolder data_;
    std::unique_ptr<TChildDataModule> session_;
    std::unique_ptr<TForm1> form_;
    std::vector<std::string> errors_;
    gui::ErrorSink previousSink_;
};

TEST_F(DatloaderWindow, HoldsItsComponentsAndAHelpPage)
{
    // With /show and no file the window stays open, and its text area holds the help that the loop
    // below searches for its topics.
    Start({"/show"});
    ASSERT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->windowTitle(), "Pump tables from *.dat file");
    EXPECT_EQ(form_->Memo1->font().family(), "Courier New");
    EXPECT_EQ(form_->Memo1->font().pointSize(), 8);
    EXPECT_FALSE(form_->Memo1->isReadOnly());
    const std::string help = form_->Memo1->Text();
    for (const char* topic : {"#tab#", "#crlf#", "[Database]", "alias =", "DataType = Explicit", "Fields =", "Action =",
                              "/in", "/show", "Pump Tables", "//", ".dat"})
        EXPECT_NE(help.find(topic), std::string::npos) << topic;
    EXPECT_EQ(form_->Pump_Tables_UIButton->text(), "Pump Tables");
    EXPECT_EQ(form_->File1->title(), "&File");
    const QList<QAction*> items = form_->File1->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "&Open...");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "E&xit");
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DatloaderWindow, WithoutOptionsLoadsNothingAndCloses)
{
    // Only the program path is passed. The show handler then has nothing to load and closes the
    // window, which counts as success.
    Start({});
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->ExitStatus(), datloader::ExitLoaded);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DatloaderWindow, UnattendedRunLoadsTheFileAndCloses)
{
    Start({"/in", DataFile("colours.dat", kColours)});
    EXPECT_FALSE(form_->isVisible());
    // The streamed front() is evaluated only when the expectation fails, which is when errors_ has
    // an entry.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_EQ(form_->ExitStatus(), datloader::ExitLoaded);
    EXPECT_EQ(Codes("COLOURS"), "GR");
}

// A failed unattended run must not vanish: the window stays open with the file's text, so the
// record named in the error can be looked up and corrected there.
TEST_F(DatloaderWindow, UnattendedRunThatFailsShowsTheErrorAndStaysOpenWithTheFile)
{
    Start({"/in", DataFile("bad.dat", kBadColour)});
    EXPECT_TRUE(form_->isVisible());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("string right truncation"), std::string::npos) << errors_[0];
    EXPECT_TRUE(errors_[0].ends_with("\r\nCOLOURS, line 7: TOOLONG\tRed")) << errors_[0];
    EXPECT_NE(form_->Memo1->Text().find("TOOLONG"), std::string::npos);
    // rfind with position 0 can match at the start alone, so this checks that the status line
    // begins with these words.
    EXPECT_EQ(Status().rfind("Stopped by an error.", 0), 0u) << Status();
    EXPECT_EQ(form_->ExitStatus(), datloader::ExitLoadFailed);
}

// A file that can't be read has its own exit status, distinct from a failed load. With no text to
// show, the window closes after the one error, even though a failed load would keep it open.
TEST_F(DatloaderWindow, MissingFileShowsNotFoundThenLoadsNothingAndCloses)
{
    Start({"/in", "missing.dat"});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("File not found"), std::string::npos) << errors_[0];
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->ExitStatus(), datloader::ExitFileNotRead);
}

TEST_F(DatloaderWindow, WithShowNothingLoadsUntilPumpTablesIsPressed)
{
    Start({"/in", DataFile("colours.dat", kColours), "/show"});
    EXPECT_TRUE(form_->isVisible());
    EXPECT_NE(form_->Memo1->Text().find("Green"), std::string::npos);
    QTest::mouseClick(form_->Pump_Tables_UIButton, Qt::LeftButton);
    WaitForRun();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Status(), "COLOURS: 2 rows inserted or updated, 0 duplicate keys skipped, "
                        "0 records with a wrong number of values skipped");
    EXPECT_EQ(Codes("COLOURS"), "GR");
}

// Starts the program as a desktop launcher would, from the Exec line of the installed menu entry,
// once with a file and once without.
TEST_F(DatloaderWindow, MenuEntryOpensTheFileGivenToItOrNone)
{
    std::ifstream entry(SUITE_SOURCE_DIR "/packaging/desktop/firebird-table-tools-datloader.desktop");
    std::string exec;
    for (std::string line; std::getline(entry, line);)
        if (line.starts_with("Exec="))
            exec = line.substr(5);
    const std::string file = DataFile("colours.dat", kColours);
    for (const std::string& given : {file, std::string()}) {
        std::vector<std::string> args;
        std::istringstream words(exec);
        // Splits the command at blanks and replaces the word %f by the file, or drops it when none
        // is given, as launchers do with that field code.
        for (std::string word; words >> word;)
            if (word != "%f")
                args.push_back(word);
            else if (!given.empty())
                args.push_back(given);
        ASSERT_EQ(args.front(), "datloader") << exec;
        // Start puts the program path in front itself, so the command's own name has to go.
        args.erase(args.begin());
        // Start keeps earlier messages, so without this an error of the first round would be
        // reported again in the second.
        errors_.clear();
        Start(args);
        EXPECT_TRUE(errors_.empty()) << errors_.front();
        EXPECT_TRUE(form_->isVisible());
        // Compares two truth values: the file's text must be there if a file was given and must be
        // absent if not.
        EXPECT_EQ(form_->Memo1->Text().find("alias = Test") != std::string::npos, !given.empty()) << exec;
    }
    // Opening from the menu must not load anything, not even when a file is given.
    EXPECT_EQ(Codes("COLOURS"), "");
}

// A CSV file has no sections, so the database alias and the table come from the command line.
// C1999, the last code, has exactly the five characters the column allows.
TEST_F(DatloaderWindow, CsvFileNamedOnTheCommandLineIsLoadedWithItsProgressShown)
{
    std::string csv = "CODE,NAME\n";
    for (int i = 0; i < 2000; ++i)
        csv += "C" + std::to_string(i) + ",Colour " + std::to_string(i) + "\n";
    Start({"/in", DataFile("colours.csv", csv), "/alias", "Test", "/table", "COLOURS", "/commit", "500", "/show"});
    // The last record is not in the text area, so a large CSV file is not shown there in full.
    EXPECT_EQ(form_->Memo1->Text().find("C1999"), std::string::npos);
    QTest::mouseClick(form_->Pump_Tables_UIButton, Qt::LeftButton);
    WaitForRun();
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(form_->Progress_Bar->isVisibleTo(form_.get()));
    EXPECT_EQ(form_->Progress_Bar->value(), form_->Progress_Bar->maximum());
    EXPECT_NE(Status().find("COLOURS: 2000 rows inserted"), std::string::npos) << Status();
}

TEST_F(DatloaderWindow, CsvFileChosenInTheWindowIsLoadedWithTheOptionsGivenThereAndItsProgress)
{
    // This row lets the test tell whether the dialog's clear option emptied the table before the
    // load.
    db_.isql("INSERT INTO COLOURS VALUES ('OLD', 'Gone');");
    std::string csv = "CODE;NAME\r\n";
    for (int i = 0; i < 2000; ++i)
        csv += "C" + std::to_string(i) + ";Colour, " + std::to_string(i) + "\r\n";
    TktScriptedDialogs dialogs;
    TktDialogsScope scope(dialogs);
    Start({"/show"});
    const std::string help = form_->Memo1->Text();
    dialogs.QueueOpenFile(DataFile("colours.csv", csv));
    std::string proposed;
    // The dialog is modal, so trigger() below does not return until it closes. The timer is
    // therefore set beforehand and fires inside the dialog's own event loop, where it reads the
    // proposals and presses OK.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<datloader::TCsvDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->Alias_ComboBox->currentText().toStdString() + " " +
                   dialog->Table_Edit->text().toStdString() + " " +
                   dialog->Delimiter_ComboBox->currentText().toStdString();
        // On its box: the dialog is wider than the check box's text.
        QTest::mouseClick(dialog->Clear_CheckBox, Qt::LeftButton, {}, QPoint(8, dialog->Clear_CheckBox->height() / 2));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form_->Open1->trigger();
    // trigger() returns with the load still running, and the button stays disabled until it ends
    // so that no second run can start.
    EXPECT_FALSE(form_->Pump_Tables_UIButton->isEnabled());
    WaitForRun();
    EXPECT_EQ(proposed, "Test COLOURS Semicolon");
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(form_->Pump_Tables_UIButton->isEnabled());
    EXPECT_NE(form_->Memo1->Text(), help);
    // The text area shows the beginning of the CSV file and is read-only, unlike the editable text
    // of a .dat file.
    EXPECT_TRUE(form_->Memo1->Text().starts_with("CODE;NAME\r\nC0;Colour, 0\r\n")) << form_->Memo1->Text().substr(0, 80);
    EXPECT_TRUE(form_->Memo1->isReadOnly());
    EXPECT_TRUE(form_->Progress_Bar->isVisibleTo(form_.get()));
    EXPECT_EQ(form_->Progress_Bar->value(), form_->Progress_Bar->maximum());
    EXPECT_NE(Status().find("COLOURS: 2000 rows inserted"), std::string::npos) << Status();
    const std::string codes = Codes("COLOURS");
    EXPECT_EQ(codes.find("OLD"), std::string::npos);
    EXPECT_NE(codes.find("C1999"), std::string::npos);
}

TEST_F(DatloaderWindow, AnyFileButADataFileLoadsAsCsvWithItsChoicesRememberedAndCheckAndRejectsOffered)
{
    testsupport::ConfigHome config;
    TktScriptedDialogs dialogs;
    TktDialogsScope scope(dialogs);
    Start({"/show"});
    const std::string path = DataFile("UnicodeData.txt", "R;Red\nTOOLONG;Bad\n");
    // Opens the same file through the dialog once per call. The proposals are recorded before fill
    // changes anything, so they show what the dialog offered by itself.
    const auto answer = [&](const std::function<void(datloader::TCsvDialog&)>& fill, std::string* proposed) {
        QTimer::singleShot(0, [fill, proposed] {
            auto* dialog = qobject_cast<datloader::TCsvDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (proposed)
                *proposed = dialog->Table_Edit->text().toStdString() + " " + dialog->Fields_Edit->text().toStdString() +
                            " " + dialog->Delimiter_ComboBox->currentText().toStdString() + " " +
                            std::to_string(dialog->Commit_SpinBox->value());
            fill(*dialog);
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        dialogs.QueueOpenFile(path);
        form_->Open1->trigger();
        WaitForRun();
    };
    std::string proposed;
    answer(
        [](datloader::TCsvDialog& dialog) {
            dialog.Table_Edit->setText(QStringLiteral("COLOURS"));
            dialog.Fields_Edit->setText(QStringLiteral("CODE,NAME"));
            dialog.Check_CheckBox->setChecked(true);
        },
        &proposed);
    // The table name comes from the file name in capitals. The two blanks enclose an empty field
    // list, as nothing has been remembered yet.
    EXPECT_EQ(proposed, "UNICODEDATA  Semicolon 10000");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("line 2: CODE: arithmetic exception"), std::string::npos) << errors_[0];
    EXPECT_TRUE(form_->Memo1->Text().starts_with("R;Red\r\nTOOLONG;Bad")) << form_->Memo1->Text();

    // Changes nothing but the rejects file, so the table and fields proposed this time must be the
    // ones entered in the first round.
    answer([](datloader::TCsvDialog& dialog) { dialog.Rejects_Edit->setText(QStringLiteral("rejects.csv")); },
           &proposed);
    EXPECT_EQ(proposed, "COLOURS CODE,NAME Semicolon 10000");
    // Still the one message of the check: with a rejects file the bad record is written there
    // instead of ending in an error. The relative name lands beside the data file, and the
    // record's line end becomes CRLF.
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(testsupport::readFile(data_.file("rejects.csv")), "TOOLONG;Bad\r\n");
    EXPECT_EQ(Codes("COLOURS"), "R");
}

TEST_F(DatloaderWindow, RecordWaitingForALockedRowSaysSoInTheStatusLine)
{
    db_.isql("INSERT INTO COLOURS VALUES ('R', 'Red');");
    Start({"/in", DataFile("modify.dat", "[Database]\nalias = Test\n[COLOURS]\nCODE\tNAME\nAction = Modify\nR\tRose\n"),
           "/show"});
    // A second session updates R and leaves its transaction open, so the load's update of the same
    // row has to wait.
    TChildDataModule holder;
    holder.SetIniDatabase("Test");
    holder.IBQuery_Basic->SetSQL("update COLOURS set NAME = 'held' where CODE = 'R'");
    holder.IBQuery_Basic->ExecSQL();
    QTest::mouseClick(form_->Pump_Tables_UIButton, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    // Polls while the load is blocked; qWait lets the window update its status line. The 30
    // seconds stay below the 60 that a record may wait, so the message should appear before the
    // load gives up.
    while (Status().find("has waited") == std::string::npos && waited.elapsed() < 30000)
        QTest::qWait(20);
    EXPECT_EQ(Status(), "COLOURS, line 6 has waited for over a second, most likely for a row that another "
                        "transaction holds; a record waits 60 seconds at most");
    // Releases the row, after which the waiting record goes through and the run ends without an
    // error.
    holder.IBQuery_Basic->Transaction()->Rollback();
    WaitForRun();
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_NE(Status().find("COLOURS: 1 row inserted or updated"), std::string::npos) << Status();
}

TEST_F(DatloaderWindow, CommitFieldTakesTheCommandLinesCountAndTheRunCommitsPerBatch)
{
    Start({"/show"});
    EXPECT_EQ(form_->Commit_Every_SpinBox->text().toStdString(), "Commit every record");
    Start({"/in", DataFile("colours.dat", kColours), "/commit", "5", "/show"});
    EXPECT_EQ(form_->Commit_Every_SpinBox->value(), 5);
    EXPECT_EQ(form_->Commit_Every_SpinBox->text().toStdString(), "Commit every 5 records");
    // Ctrl+A selects the old value, so typing 2 replaces the 5 instead of being added to it.
    QTest::keyClick(form_->Commit_Every_SpinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form_->Commit_Every_SpinBox, "2");
    EXPECT_EQ(form_->Commit_Every_SpinBox->value(), 2);
    // Committed per record, the first commit would hold R alone.
    fbfault::Arm("commit", 1, "Error reading data from the connection", fbfault::TWhen::After);
    // With a batch of two, R and G share the first commit. The armed fault reports an error after
    // that commit has been carried out, so the program can't know the outcome and must name both
    // lines, 7 to 8.
    QTest::mouseClick(form_->Pump_Tables_UIButton, Qt::LeftButton);
    WaitForRun();
    // Disarmed before the first assertion that can leave the test, so the fault can't reach a
    // later one.
    fbfault::Disarm();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("Whether the records of lines 7 to 8 (2 records) were loaded is unknown"),
              std::string::npos)
        << errors_[0];
    EXPECT_NE(Status().find("stopped at the commit of lines 7 to 8 (2 records)"), std::string::npos) << Status();
}

// "Tab" instead of "Tabs" is no error: the run goes to its end, and the warning appears in the
// status line.
TEST_F(DatloaderWindow, LikelyMistakeIsWarnedAboutInTheStatusLine)
{
    Start({"/in", DataFile("typo.dat", "[Database]\nalias = Test\n[COLOURS]\nCODE\tNAME\nDataType = Tab\nR\tRed\n"),
           "/show"});
    QTest::mouseClick(form_->Pump_Tables_UIButton, Qt::LeftButton);
    WaitForRun();
    EXPECT_TRUE(errors_.empty());
    EXPECT_NE(Status().find("Warning: COLOURS: DataType \"Tab\" is neither Tabs nor Explicit"), std::string::npos)
        << Status();
}

TEST_F(DatloaderWindow, UnattendedRunWritesItsWarningsToStandardError)
{
    // The window closes by itself in an unattended run and takes its status line with it, so the
    // warning has to be found on standard error. The misspelt action does not keep R from being
    // loaded.
    testing::internal::CaptureStderr();
    Start({"/in", DataFile("typo.dat", "[Database]\nalias = Test\n[COLOURS]\nCODE\tNAME\nAction = Modfy\nR\tRed\n")});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_NE(err.find("warning: COLOURS: Action \"Modfy\" is none of"), std::string::npos) << err;
    EXPECT_EQ(Codes("COLOURS"), "R");
}

// The second file asks for COLOURS to be cleared. If its unknown alias left the session working on
// the first database, the rows just loaded there would be lost.
TEST_F(DatloaderWindow, SecondFileWithAnUnknownAliasLeavesTheFirstDatabaseAlone)
{
    TktScriptedDialogs dialogs;
    TktDialogsScope scope(dialogs);
    Start({"/in", DataFile("colours.dat", kColours), "/show"});
    QTest::mouseClick(form_->Pump_Tables_UIButton, Qt::LeftButton);
    WaitForRun();
    const std::string second =
        DataFile("elsewhere.dat", "[Database]\nalias = Nowhere\n[COLOURS]\nCODE\tNAME\nAction = Clear\nB\tBlue\n");
    dialogs.QueueOpenFile(second);
    form_->Open1->trigger();
    QTest::mouseClick(form_->Pump_Tables_UIButton, Qt::LeftButton);
    WaitForRun();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("Unknown database alias \"Nowhere\""), std::string::npos) << errors_[0];
    // The message must also name the file that holds the unknown alias.
    EXPECT_NE(errors_[0].find(second), std::string::npos) << errors_[0];
    EXPECT_EQ(form_->ExitStatus(), datloader::ExitLoadFailed);
    EXPECT_EQ(Codes("COLOURS"), "GR");
}

TEST_F(DatloaderWindow, OpeningASecondFileReplacesTheKeysOfTheFirst)
{
    TktScriptedDialogs dialogs;
    TktDialogsScope scope(dialogs);
    Start({"/show"});
    // The scripted answers are used up in order, one for each Open, so the sizes file is the one
    // open at the end.
    dialogs.QueueOpenFile(DataFile("colours.dat", kColours));
    dialogs.QueueOpenFile(DataFile("sizes.dat", kSizes));
    form_->Open1->trigger();
    form_->Open1->trigger();
    EXPECT_NE(form_->Memo1->Text().find("Small"), std::string::npos);
    // A COLOURS section typed into the text has no keys any more: not loaded.
    form_->Memo1->appendPlainText("[COLOURS]\nCODE\tNAME\nB\tBlue");
    // Calls the button's handler directly instead of clicking.
    form_->Pump_Tables_UIButtonClick();
    WaitForRun();
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    form_->Exit1->trigger();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(Codes("SIZES"), "S");
    EXPECT_EQ(Codes("COLOURS"), "");
}

TEST_F(DatloaderWindow, HelpRequestShowsTheHelpAndAsksToEnd)
{
    TktScriptedDialogs dialogs;
    TktDialogsScope scope(dialogs);
    // Builds the window by hand rather than through Start, because the help has to appear and the
    // end be requested during construction, before any show handler runs.
    ktSetCommandLine({program_.file("datloader"), "/in", DataFile("colours.dat", kColours), "/?"});
    FreeFirebird_Location();
    session_ = std::make_unique<TChildDataModule>();
    form_ = std::make_unique<TForm1>(*session_);
    EXPECT_TRUE(ktTerminateRequested());
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, datloader::CommandLineHelp().Text("\r\n"));
    // /? wins over /in: the file named beside it is not loaded.
    EXPECT_EQ(Codes("COLOURS"), "");
}

} // namespace
