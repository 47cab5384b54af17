// The Add Database dialog on the offscreen platform: choosing a file, the
// connection test, and the alias it adds.
#include "AddDatabaseDialog.h"
#include "alias_file_fixture.h"
#include "modal.h"
#include "silent_server.h"

#include "ktScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using testsupport::TSilentServer;
using testsupport::readFile;
using testsupport::TestDatabase;
using testsupport::writeFile;

// Each test starts from an alias file holding the one alias stock, a real database and scripted
// answers in place of message and file dialogs.
class AddDatabaseDialog : public guitest::AliasFileTest {
protected:
    AddDatabaseDialog()
    {
        // The base constructor has already pointed the program path at a temporary folder, so the
        // file lands there. It is written before the dialog is built, so the dialog finds it and
        // picks it as its target.
        writeFile(BesidePrograms(), "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n");
        shown = std::make_unique<gui::TAddDatabaseDialog>();
    }

    TestDatabase database{"CREATE TABLE T (ID INTEGER);"};
    TktScriptedDialogs scripted;
    TktDialogsScope scope{scripted};
    // A pointer lets a test destroy the dialog midway. As the last member it also goes first at
    // teardown, while the scripted dialogs and the database still exist.
    std::unique_ptr<gui::TAddDatabaseDialog> shown;
    gui::TAddDatabaseDialog& dialog() { return *shown; }
    // Clicks Test Connection and waits for its answer.
    QString TestConnection()
    {
        QTest::mouseClick(dialog().Test_Button, Qt::LeftButton);
        // The button is disabled while a test runs, so its return to enabled marks the end. A
        // timeout after two minutes records a failure but still returns the label as it stands.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog().Test_Button->isEnabled(); }, 120000));
        return dialog().Result_Label->text();
    }
};

TEST_F(AddDatabaseDialog, SaysWhichAliasFileItWrites)
{
    EXPECT_TRUE(dialog().Target_Label->text().contains(QString::fromStdString(BesidePrograms())))
        << dialog().Target_Label->text().toStdString();
}

TEST_F(AddDatabaseDialog, AChosenFileIsTestedAndAddedUnderTheNameProposedFromIt)
{
    // The answer has to be queued before the click, since Browse asks for the file while the click
    // is being handled.
    scripted.QueueOpenFile(database.path());
    QTest::mouseClick(dialog().Browse_Button, Qt::LeftButton);
    EXPECT_EQ(dialog().Location_Edit->text().toStdString(), database.path());
    const std::string proposed = dialog().Alias_Edit->text().toStdString();
    // The proposal is the file name without folder and extension: /tmp/x/parts.fdb would give
    // parts.
    EXPECT_EQ(proposed, std::filesystem::path(database.path()).stem().string());

    EXPECT_EQ(TestConnection(), "Connected.");

    QTest::mouseClick(dialog().Add_Button, Qt::LeftButton);
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_EQ(dialog().AddedAlias(), proposed);
    EXPECT_EQ(readFile(BesidePrograms()),
              "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n" + proposed + " = " + database.path() + "\r\n");
}

TEST_F(AddDatabaseDialog, ATypedNameIsKeptWhenTheLocationChanges)
{
    // The name is typed first, so each later keystroke in the location is a chance for a proposal
    // to overwrite it.
    QTest::keyClicks(dialog().Alias_Edit, "Orders");
    QTest::keyClicks(dialog().Location_Edit, database.path().c_str());
    EXPECT_EQ(dialog().Alias_Edit->text(), "Orders");
}

TEST_F(AddDatabaseDialog, AFailedConnectionSaysWhyAndAddsNothing)
{
    // The folder exists and only the file is absent, so the failure is about this path and the
    // message can be expected to name it.
    const std::string missing = database.folder() + "/missing.fdb";
    QTest::keyClicks(dialog().Location_Edit, missing.c_str());
    const QString result = TestConnection();
    EXPECT_TRUE(result.startsWith("Could not connect: ")) << result.toStdString();
    EXPECT_TRUE(result.contains(QString::fromStdString(missing))) << result.toStdString();
    EXPECT_EQ(readFile(BesidePrograms()), "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n");
}

TEST_F(AddDatabaseDialog, AnAliasWhoseTestFailedIsAddedOnlyWhenTheUserSaysSo)
{
    // Shown because isVisible() is checked after the refused Add; a dialog that was not shown
    // would report false in any case.
    dialog().show();
    const std::string missing = database.folder() + "/missing.fdb";
    QTest::keyClicks(dialog().Location_Edit, missing.c_str());
    // setText replaces whatever name was proposed while the location was typed, where key clicks
    // would add to it.
    dialog().Alias_Edit->setText("Missing");
    ASSERT_TRUE(TestConnection().startsWith("Could not connect: "));
    const std::string before = readFile(BesidePrograms());

    // No keeps the dialog open and the file as it was; the same click answered with Yes further
    // down adds the alias despite the failed test.
    scripted.QueueAnswer(TktModalResult::No);
    QTest::mouseClick(dialog().Add_Button, Qt::LeftButton);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(scripted.Calls.back().Text, "The connection test of " + missing + " failed. Keep the alias all the same?");
    EXPECT_EQ(readFile(BesidePrograms()), before);

    scripted.QueueAnswer(TktModalResult::Yes);
    QTest::mouseClick(dialog().Add_Button, Qt::LeftButton);
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_EQ(readFile(BesidePrograms()), before + "Missing = " + missing + "\r\n");
}

// A server that accepts the connection and never answers: the dialog goes
// on taking keys while the test waits, and says why once the server goes.
TEST_F(AddDatabaseDialog, AStalledServerLeavesTheDialogAnsweringUntilTheTestEnds)
{
    TSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    const std::string location = "127.0.0.1/" + std::to_string(silent.Port()) + ":/srv/stock.fdb";
    QTest::keyClicks(dialog().Location_Edit, location.c_str());
    QTest::mouseClick(dialog().Test_Button, Qt::LeftButton);
    // The click returns with the test still under way, so the waiting text and the disabled button
    // can be seen at once.
    EXPECT_EQ(dialog().Result_Label->text(), "Connecting…");
    EXPECT_FALSE(dialog().Test_Button->isEnabled());
    // Accept is polled inside qWaitFor so that the dialog's events keep running. Once it succeeds
    // the client is connected and waits for a reply that does not come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Accept(); }, 60000));
    dialog().Alias_Edit->clear();
    QTest::keyClicks(dialog().Alias_Edit, "Stock");
    EXPECT_EQ(dialog().Alias_Edit->text(), "Stock");
    EXPECT_EQ(dialog().Result_Label->text(), "Connecting…");

    // Losing the connection ends the client's wait with an error, which lets the test finish and
    // the button come back.
    silent.Drop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog().Test_Button->isEnabled(); }, 120000));
    const QString result = dialog().Result_Label->text();
    EXPECT_TRUE(result.startsWith("Could not connect: ")) << result.toStdString();
}

// Closing the dialog does not wait for a connection test the server never
// answers: the test ends on its own thread once the server lets go.
TEST_F(AddDatabaseDialog, ClosingDuringAStalledTestDoesNotWaitForIt)
{
    TSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    const std::string location = "127.0.0.1/" + std::to_string(silent.Port()) + ":/srv/stock.fdb";
    QTest::keyClicks(dialog().Location_Edit, location.c_str());
    QTest::mouseClick(dialog().Test_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Accept(); }, 60000));
    dialog().reject();
    // Destroying the dialog is the step that would block if it joined the worker thread.
    shown.reset();
    // The client still holds its end, so the destructor returned before the connection attempt was
    // over.
    EXPECT_FALSE(silent.PeerClosed()) << "the dialog waited until the client gave up";
    EXPECT_TRUE(gui::TBackgroundJob::WorkLeftRunning());
    silent.Drop();
    // Waits for the detached work to end, so that its thread does not run on into the next test.
    EXPECT_TRUE(QTest::qWaitFor([] { return !gui::TBackgroundJob::WorkLeftRunning(); }, 120000));
}

TEST_F(AddDatabaseDialog, AnAliasThatCannotBeAddedKeepsTheDialogOpenWithTheReason)
{
    dialog().show();
    QTest::keyClicks(dialog().Location_Edit, database.path().c_str());
    // Typing the location may have proposed a name; clearing it leaves the missing name as the
    // only reason to refuse.
    dialog().Alias_Edit->clear();
    QTest::mouseClick(dialog().Add_Button, Qt::LeftButton);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(dialog().Result_Label->text(), "Give the alias a name.");
    EXPECT_EQ(readFile(BesidePrograms()), "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n");
}

} // namespace
