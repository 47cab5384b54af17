// The library's dialogs and message boxes shown with Qt.
#include "QtDialogs.h"
#include "modal.h"

#include "test_database.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using guitest::OnNextModal;
using testsupport::TempFolder;
using testsupport::writeFile;

// The text is read as description and pattern pairs separated by bars. "Data files|*.dat;*.txt"
// becomes "Data files (*.dat *.txt)", and *.* becomes *. A pattern already in the description is
// not repeated, an empty description is replaced by the pattern, and a pair without a pattern is
// dropped.
TEST(GuiQtNameFilters, TranslatesDescriptionPatternPairs)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*", {"Text files (*.txt)", "All files (*)"}},
        {"Data files|*.dat;*.txt", {"Data files (*.dat *.txt)"}},
        {"INI|*.ini ; *.INI", {"INI (*.ini *.INI)"}},
        {"|*.ini", {"*.ini (*.ini)"}},
        {"", {}},
        {"Only a description", {}},
        {"Empty patterns||Text|*.txt", {"Text (*.txt)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gui::QtNameFilters(c.filter), c.expected) << c.filter;
}

// The folder holds two real files, because a dialog in ExistingFile mode accepts only a file that
// exists.
class GuiQtFileDialogs : public ::testing::Test {
protected:
    GuiQtFileDialogs()
    {
        writeFile(folder.file("rows.dat"), "x");
        writeFile(folder.file("notes.txt"), "x");
    }
    TempFolder folder;
    gui::TQtDialogs dialogs;
};

TEST_F(GuiQtFileDialogs, OpenDialogShowsTitleFolderAndFiltersAndReturnsTheChoice)
{
    QString title, directory;
    QStringList filters;
    // The dialog call blocks until the dialog is closed, so the handler has to be set up before
    // it. The values are copied out because the dialog may be gone when they are checked.
    OnNextModal<QFileDialog>([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        directory = dialog.directory().absolutePath();
        filters = dialog.nameFilters();
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        dialog.selectFile("rows.dat");
        // accept is protected in QFileDialog but public in QDialog. The call through the base
        // class is still virtual and runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    auto chosen = dialogs.OpenFileDialog({"Open data file", "Data files|*.dat|All|*.*", folder.path(), ""});
    EXPECT_EQ(title, "Open data file");
    EXPECT_EQ(directory.toStdString(), folder.path());
    EXPECT_EQ(filters, (QStringList{"Data files (*.dat)", "All (*)"}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder.file("rows.dat"));
}

TEST_F(GuiQtFileDialogs, CancelledDialogReturnsNothing)
{
    OnNextModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    // Cancelling gives an empty result rather than an empty path. The empty filter text is
    // accepted too.
    EXPECT_FALSE(dialogs.OpenFileDialog({"Open", "", folder.path(), ""}));
}

TEST_F(GuiQtFileDialogs, SaveDialogProposesTheNameAndAcceptsANewFileWithoutAskingAgain)
{
    OnNextModal<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // With this option Qt does not ask before an existing file is chosen, which leaves that
        // question to the caller.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        static_cast<QDialog&>(dialog).accept(); // the proposed name as it stands
    });
    auto chosen = dialogs.SaveFileDialog({"Save as", "INI files|*.ini", folder.path(), "new.ini"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder.file("new.ini"));
}

// The two NoButton cases close the box without a button. Without a Cancel button, as in YesNo,
// that answers No; with one, as in YesNoCancel, it answers Cancel.
TEST(GuiQtMessageBox, ShowsCaptionTextIconAndButtonsAndAnswersWithThePressedButton)
{
    struct Case {
        TktMsgButtons buttons;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::StandardButton press; // NoButton: closed with Escape
        TktModalResult expected;
    };
    const auto YNC = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    const Case cases[] = {
        {TktMsgButtons::OK, QMessageBox::Ok, QMessageBox::Ok, TktModalResult::OK},
        {TktMsgButtons::OKCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, TktModalResult::Cancel},
        {TktMsgButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, TktModalResult::Yes},
        {TktMsgButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, TktModalResult::No},
        {TktMsgButtons::YesNoCancel, YNC, QMessageBox::No, TktModalResult::No},
        {TktMsgButtons::YesNoCancel, YNC, QMessageBox::NoButton, TktModalResult::Cancel},
    };
    gui::TQtDialogs dialogs;
    for (const Case& c : cases) {
        QString caption, text;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        OnNextModal<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            text = box.text();
            shown = box.standardButtons();
            icon = box.icon();
            // reject is what Escape triggers in a dialog, while click takes the same path as a
            // user's press on the button.
            if (c.press == QMessageBox::NoButton)
                box.reject();
            else
                box.button(c.press)->click();
        });
        // The empty caption makes the box fall back to a default title, here "Guitest". The CR LF
        // arrives as a single newline, and the tags stay in the text as they were given.
        const TktModalResult answer =
            dialogs.MessageBox("Do you want to save your changes?\r\n<b>x</b>", "", c.buttons, TktMsgIcon::Question);
        EXPECT_EQ(answer, c.expected) << int(c.buttons) << " " << c.press;
        EXPECT_EQ(caption, "Guitest");
        EXPECT_EQ(text, "Do you want to save your changes?\n<b>x</b>");
        EXPECT_EQ(shown, c.expectedButtons);
        EXPECT_EQ(icon, QMessageBox::Question);
    }
}

TEST(GuiQtMessageBox, GivenCaptionAndIconAreUsed)
{
    gui::TQtDialogs dialogs;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The starting values differ from the expected ones, so the checks also fail if the handler
    // never ran. PlainText is what keeps Qt from interpreting markup in a message.
    Qt::TextFormat format = Qt::AutoText;
    OnNextModal<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle();
        icon = box.icon();
        format = box.textFormat();
        box.accept();
    });
    dialogs.MessageBox("Bad line", "Command Line Map Error", TktMsgButtons::OK, TktMsgIcon::Error);
    EXPECT_EQ(caption, "Command Line Map Error");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace
