// Editing and removing the chosen alias with the buttons beside the alias box.
#include "sqlbench_fixture.h"

#include "../gui/modal.h"
#include "AddDatabaseDialog.h"
#include "ktScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using sqlbenchtest::SqlbenchWindow;
using testsupport::TestDatabase;

// Clicks the buttons that change or remove the chosen alias and checks the alias file and the
// window afterwards. Start writes the given alias text and opens the window; a handler or a queued
// answer must be ready before each click, because the dialog comes up during it. The file is
// compared whole, so lost comments or foreign sections would show.
class SqlbenchAliasCommands : public SqlbenchWindow {
protected:
    std::string AliasFile() const { return folder.file("Firebird_Aliases.ini"); }
    QPushButton* Button(const QString& text) const
    {
        // Compares the whole caption, including the single ellipsis character in "Edit Database…",
        // and gives null when no button has it.
        for (QPushButton* button : form->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    TktScriptedDialogs dialogs;
    // Declared after dialogs because it is built on that object, and so it is also destroyed
    // first.
    TktDialogsScope dialogsScope{dialogs};
};

TEST_F(SqlbenchAliasCommands, EditDatabasePointsTheAliasElsewhereAndTheNextRunGoesThere)
{
    TestDatabase first("CREATE TABLE T (ID INTEGER);"), second("CREATE TABLE U (ID INTEGER);");
    Start("; mine\r\n[Databases]\r\n; the parts\r\nparts = " + first.location() + "\r\n\r\n[Other]\r\nKey = 1\r\n");
    ASSERT_NE(Button("Edit Database…"), nullptr);
    guitest::OnNextModal<gui::TAddDatabaseDialog>([&](gui::TAddDatabaseDialog& dialog) {
        dialog.Location_Edit->setText(QString::fromStdString(second.location()));
        QTest::mouseClick(dialog.Add_Button, Qt::LeftButton);
    });
    QTest::mouseClick(Button("Edit Database…"), Qt::LeftButton);
    EXPECT_EQ(testsupport::readFile(AliasFile()), "; mine\r\n[Databases]\r\n; the parts\r\nparts = " +
                                                      second.location() + "\r\n\r\n[Other]\r\nKey = 1\r\n");
    // Table U exists only in the second database, so the query fails if the alias still leads to
    // the first.
    Run("parts", "select count(*) from U");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SqlbenchAliasCommands, RemoveDatabaseTakesTheAliasOutOfTheBoxAndTheFile)
{
    Start("[Databases]\r\none = /srv/one.fdb\r\ntwo = /srv/two.fdb\r\n");
    form->Database_ComboBox->setCurrentIndex(form->Database_ComboBox->findText("two"));
    dialogs.QueueAnswer(TktModalResult::Yes);
    QTest::mouseClick(Button("Remove Database"), Qt::LeftButton);
    EXPECT_EQ(form->Database_ComboBox->findText("two"), -1);
    EXPECT_EQ(form->Database_ComboBox->count(), 1);
    EXPECT_EQ(testsupport::readFile(AliasFile()), "[Databases]\r\none = /srv/one.fdb\r\n");
}

} // namespace
