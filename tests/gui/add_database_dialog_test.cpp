// The Add Database dialog on the offscreen platform: choosing a file, the
// connection test, and the alias it adds.
#include "AddDatabaseDialog.h"
#include "alias_file_fixture.h"
#include "modal.h"

#include "ktScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using testsupport::readFile;
using testsupport::TestDatabase;
using testsupport::writeFile;

class AddDatabaseDialog : public guitest::AliasFileTest {
protected:
    AddDatabaseDialog()
    {
        writeFile(BesidePrograms(), "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n");
        shown = std::make_unique<gui::TAddDatabaseDialog>();
    }

    TestDatabase database{"CREATE TABLE T (ID INTEGER);"};
    TktScriptedDialogs scripted;
    TktDialogsScope scope{scripted};
    std::unique_ptr<gui::TAddDatabaseDialog> shown;
    gui::TAddDatabaseDialog& dialog() { return *shown; }
};

TEST_F(AddDatabaseDialog, SaysWhichAliasFileItWrites)
{
    EXPECT_TRUE(dialog().Target_Label->text().contains(QString::fromStdString(BesidePrograms())))
        << dialog().Target_Label->text().toStdString();
}

TEST_F(AddDatabaseDialog, AChosenFileIsTestedAndAddedUnderTheNameProposedFromIt)
{
    scripted.QueueOpenFile(database.path());
    QTest::mouseClick(dialog().Browse_Button, Qt::LeftButton);
    EXPECT_EQ(dialog().Location_Edit->text().toStdString(), database.path());
    const std::string proposed = dialog().Alias_Edit->text().toStdString();
    EXPECT_EQ(proposed, std::filesystem::path(database.path()).stem().string());

    QTest::mouseClick(dialog().Test_Button, Qt::LeftButton);
    EXPECT_EQ(dialog().Result_Label->text(), "Connected.");

    QTest::mouseClick(dialog().Add_Button, Qt::LeftButton);
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_EQ(dialog().AddedAlias(), proposed);
    const auto key = [width = std::max<size_t>(5, proposed.size())](const std::string& name) {
        return name + std::string(width - name.size(), ' ') + " = ";
    };
    EXPECT_EQ(readFile(BesidePrograms()), "; mine\r\n[Databases]\r\n" + key("stock") + "/srv/stock.fdb\r\n" +
                                              key(proposed) + database.path() + "\r\n");
}

TEST_F(AddDatabaseDialog, ATypedNameIsKeptWhenTheLocationChanges)
{
    QTest::keyClicks(dialog().Alias_Edit, "Orders");
    QTest::keyClicks(dialog().Location_Edit, database.path().c_str());
    EXPECT_EQ(dialog().Alias_Edit->text(), "Orders");
}

TEST_F(AddDatabaseDialog, AFailedConnectionSaysWhyAndAddsNothing)
{
    const std::string missing = database.folder() + "/missing.fdb";
    QTest::keyClicks(dialog().Location_Edit, missing.c_str());
    QTest::mouseClick(dialog().Test_Button, Qt::LeftButton);
    const QString result = dialog().Result_Label->text();
    EXPECT_TRUE(result.startsWith("Could not connect: ")) << result.toStdString();
    EXPECT_TRUE(result.contains(QString::fromStdString(missing))) << result.toStdString();
    EXPECT_EQ(readFile(BesidePrograms()), "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n");
}

TEST_F(AddDatabaseDialog, AnAliasThatCannotBeAddedKeepsTheDialogOpenWithTheReason)
{
    dialog().show();
    QTest::keyClicks(dialog().Location_Edit, database.path().c_str());
    dialog().Alias_Edit->clear();
    QTest::mouseClick(dialog().Add_Button, Qt::LeftButton);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(dialog().Result_Label->text(), "Give the alias a name.");
    EXPECT_EQ(readFile(BesidePrograms()), "; mine\r\n[Databases]\r\nstock = /srv/stock.fdb\r\n");
}

} // namespace
