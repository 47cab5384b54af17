// Editing and removing an alias from the tree's popup menu: the dialog or the
// question, the tree, and the alias file with every other line kept.
#include "window_fixture.h"

#include "../gui/modal.h"
#include "AddDatabaseDialog.h"

#include <QLineEdit>

namespace {

using testsupport::readFile;
using windowtest::DbscopeWindow;

// Goes in behind the [Databases] lines, so the file comparisons below show that a change inside
// that section leaves the next one byte for byte, down to its comment and the blank line before
// its heading.
const std::string Later = "\r\n[Later]\r\n; kept as written\r\nKey=Value\r\n";

class DbscopeAliasCommands : public DbscopeWindow {
protected:
    // Right-clicks the alias, then triggers the command as its popup menu would.
    void OnAlias(const std::string& alias, QAction* command)
    {
        // The action carries no alias of its own, so the pointer has to be on the alias's caption
        // before the trigger.
        MoveMouse(OnCaption(Alias(alias)));
        command->trigger();
    }
};

TEST_F(DbscopeAliasCommands, EditDatabaseRenamesTheAliasWithItsLoginAndItOpensUnderItsNewName)
{
    Start({}, Later);
    SelectTable("sales", "ORDERS");
    // Set up before the command is triggered, because a modal dialog keeps trigger() from
    // returning until it is closed.
    guitest::OnNextModal<gui::TAddDatabaseDialog>([&](gui::TAddDatabaseDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Database");
        EXPECT_EQ(dialog.Location_Edit->text().toStdString(), sales.location());
        dialog.Alias_Edit->setText("orders");
        dialog.Role_Edit->setText("CLERKS");
        QTest::mouseClick(dialog.Add_Button, Qt::LeftButton);
    });
    OnAlias("sales", form->AliasCommands->EditDatabase);

    EXPECT_EQ(Alias("sales"), nullptr);
    ASSERT_NE(Alias("orders"), nullptr);
    // The renamed alias stands as the last line of [Databases], ahead of the blank line that Later
    // begins with. The role goes into a section of its own at the end of the file, keyed by the
    // new name orders.
    EXPECT_EQ(readFile(AliasFile()), "; aliases of the window tests\r\n[Databases]\r\nstock = " + stock.location() +
                                         "\r\norders = " + sales.location() + "\r\n" + Later +
                                         "\r\n[Database Roles]\r\norders = CLERKS\r\n");
    SelectTable("orders", "ORDERS");
    EXPECT_EQ(ColumnTexts(1), std::vector<std::string>{"Ada"});
}

TEST_F(DbscopeAliasCommands, RemoveDatabaseAsksAndTakesOnlyThatAlias)
{
    Start({}, Later);
    SelectTable("stock", "COLOURS");
    // The answer is queued first, since the question comes up while the command is being
    // triggered. No must leave the node in the tree.
    dialogs.QueueAnswer(TktModalResult::No);
    OnAlias("stock", form->AliasCommands->RemoveDatabase);
    ASSERT_NE(Alias("stock"), nullptr);

    dialogs.QueueAnswer(TktModalResult::Yes);
    OnAlias("stock", form->AliasCommands->RemoveDatabase);
    EXPECT_EQ(dialogs.Calls.back().Text,
              "Remove the alias stock (" + stock.location() + ") from the alias file? The database itself stays.");
    EXPECT_EQ(Alias("stock"), nullptr);
    EXPECT_EQ(Captions(Root()), std::vector<std::string>{"sales"});
    EXPECT_EQ(readFile(AliasFile()),
              "; aliases of the window tests\r\n[Databases]\r\nsales = " + sales.location() + "\r\n" + Later);
}

TEST_F(DbscopeAliasCommands, TheCommandsAreInTheTreesPopupMenu)
{
    Start();
    const QList<QAction*> actions = form->PopupMenu1->actions();
    EXPECT_TRUE(actions.contains(form->AliasCommands->EditDatabase));
    EXPECT_TRUE(actions.contains(form->AliasCommands->RemoveDatabase));
    EXPECT_EQ(form->AliasCommands->EditDatabase->text(), "Edit Database…");
    EXPECT_EQ(form->AliasCommands->RemoveDatabase->text(), "Remove Database");
}

} // namespace
