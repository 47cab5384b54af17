// Dbscope's column width store and its command line.
#include "window_fixture.h"

#include "Application.h"

#include <filesystem>

namespace {

using testsupport::readFile;
using testsupport::writeFile;
using windowtest::DbscopeWindow;

// Exercises the saving and restoring of column widths, the choice of the file that holds them, and
// the command line options. Each test prepares files, starts the window through the fixture,
// selects a table and compares the grid's widths or the bytes of the file. The widths live in a
// section named after alias and table, one key per column. These three values are for ID, NAME and
// SHADE of the COLOURS table. Files must be written before Start, and a restart needs the window,
// the session and the location object released first.
const std::vector<int> SavedWidths{50, 120, 80};

class WidthStore : public DbscopeWindow {
protected:
    // Resizes the header sections directly, which changes the grid but stores nothing until the
    // save button is clicked.
    void SetWidths(const std::vector<int>& widths)
    {
        for (int column = 0; column < static_cast<int>(widths.size()); ++column)
            form->DBGrid1->horizontalHeader()->resizeSection(column, widths[column]);
    }
    // What the grid would use without stored widths, whatever its columns measure at the moment.
    std::vector<int> DefaultWidths() const
    {
        std::vector<int> widths;
        for (int column = 0; column < form->DBGrid1->ColumnCount(); ++column)
            widths.push_back(form->DBGrid1->DefaultColumnWidth(column));
        return widths;
    }
};

TEST_F(WidthStore, SavedWidthsComeBackAndOnlyTheTablesSectionIsRewritten)
{
    // The section to be rewritten stands between two others, so damage to either neighbour would
    // show. Its old comment is expected to vanish with the rewrite.
    const std::string before = "; Dbscope column widths\r\n"
                               "[sales.ORDERS]\r\n"
                               "ORDER_NO = 40\r\n"
                               "\r\n"
                               "[stock.COLOURS]\r\n"
                               "; old comment\r\n"
                               "ID = 10\r\n"
                               "\r\n"
                               "[zzz]\r\n"
                               "key = value\r\n";
    writeFile(WidthFile(), before);
    Start();
    SelectTable("stock", "COLOURS");
    // Only ID has a stored width here, so only column 0 is checked.
    EXPECT_EQ(form->DBGrid1->ColumnWidth(0), 10);

    SetWidths(SavedWidths);
    form->Save_Column_Widths_UIButton->click();
    // Keys are padded to the longest name: SHADE has 5 letters, so ID gets 3 extra spaces before
    // the usual one.
    EXPECT_EQ(readFile(WidthFile()), "; Dbscope column widths\r\n"
                                     "[sales.ORDERS]\r\n"
                                     "ORDER_NO = 40\r\n"
                                     "\r\n"
                                     "[stock.COLOURS]\r\n"
                                     "ID    = 50\r\n"
                                     "NAME  = 120\r\n"
                                     "SHADE = 80\r\n"
                                     "\r\n"
                                     "[zzz]\r\n"
                                     "key = value\r\n");
    // The backup holds the file as it was before the save.
    EXPECT_EQ(readFile(folder.file("dbscope.bak")), before);

    // Leaving the table and coming back loads the grid anew, so the widths seen afterwards are
    // applied again and not just left over.
    SelectTable("stock", "ODD\"NAME");
    EXPECT_NE(ColumnWidths(), SavedWidths);
    SelectTable("stock", "COLOURS");
    EXPECT_EQ(ColumnWidths(), SavedWidths);
    // Every reload of the grid applies them again.
    ClickTitle(1);
    EXPECT_EQ(ColumnWidths(), SavedWidths);
    // Switches the grid to the editable table, another data source, which must get the same
    // widths.
    form->Allow_Edits_CheckBox->click();
    EXPECT_EQ(ColumnWidths(), SavedWidths);
    ClickTitle(2);
    EXPECT_EQ(ColumnWidths(), SavedWidths);
    QTest::mouseClick(form->DBNavigator1->Button(gui::TNavigateBtn::nbRefresh), Qt::LeftButton);
    EXPECT_EQ(ColumnWidths(), SavedWidths);
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(WidthStore, UncheckedTheGridKeepsItsDefaultWidthsUntilCheckedAgain)
{
    writeFile(WidthFile(), "[stock.COLOURS]\r\nID = 33\r\nNAME = 44\r\nSHADE = 55\r\n");
    Start();
    SelectTable("stock", "COLOURS");
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{33, 44, 55}));

    form->Use_Widths_UICheckBox->click();
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{33, 44, 55})) << "unchecking applies nothing";
    // The unchecked box takes effect only at this reload.
    form->Refresh_UIButton->click();
    EXPECT_EQ(ColumnWidths(), DefaultWidths());
    // Guards the check above: if the defaults happened to equal the stored widths, it would prove
    // nothing.
    EXPECT_NE(ColumnWidths(), (std::vector<int>{33, 44, 55}));
    // Checking the box applies the widths at once, with no refresh in between.
    form->Use_Widths_UICheckBox->click();
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{33, 44, 55}));
}

TEST_F(WidthStore, WithIniNamingTheAliasFileTheWidthsGoBesideItsDatabasesSection)
{
    Start({"/ini", AliasFile()});
    EXPECT_EQ(Captions(Root()), (std::vector<std::string>{"stock", "sales"}));
    // Read after Start, which writes the alias file, and kept as the baseline for both comparisons
    // below.
    const std::string aliases = readFile(AliasFile());
    form->Save_Column_Widths_UIButton->click(); // no table shown: nothing to write
    EXPECT_EQ(readFile(AliasFile()), aliases);
    EXPECT_FALSE(std::filesystem::exists(WidthFile()));

    SelectTable("stock", "COLOURS");
    SetWidths(SavedWidths);
    form->Save_Column_Widths_UIButton->click();
    // The existing text must survive byte for byte; the new section follows after a blank line.
    EXPECT_EQ(readFile(AliasFile()), aliases + "\r\n[stock.COLOURS]\r\nID    = 50\r\nNAME  = 120\r\nSHADE = 80\r\n");
    EXPECT_FALSE(std::filesystem::exists(WidthFile()));
    // Drops the shared location object, so the next call has to read the file again and shows that
    // the aliases still work with the added section.
    FreeFirebird_Location();
    EXPECT_EQ(Firebird_Location().GetDatabasePath("stock"), stock.location());
}

TEST_F(WidthStore, HelpForQuestionMarkOrAnyOtherOptionEndsTheProgram)
{
    writeFile(WidthFile(), "[stock.COLOURS]\r\nID = 10\r\n");
    const std::string help = "Command line options:\r\n"
                             "   /ini filename\t- Specifies the ini file to use\r\n"
                             "   /?           \t- Gets this help\r\n";
    // Help wins even when a valid /ini comes before it, and an unknown option counts as a request
    // for help.
    const struct {
        std::vector<std::string> arguments;
        bool helps;
    } cases[] = {
        {{"/?"}, true},
        {{"/show"}, true},
        {{"/ini", WidthFile(), "/?"}, true},
        {{"/ini", WidthFile()}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // The window goes before the session it was built on.
        form.reset();
        session.reset();
        FreeFirebird_Location();
        // The request is global and would otherwise carry over from the previous case.
        ktClearTerminateRequest();
        dialogs.Calls.clear();
        Start(c.arguments);
        EXPECT_EQ(ktTerminateRequested(), c.helps);
        if (c.helps) {
            ASSERT_EQ(dialogs.Calls.size(), 1u);
            EXPECT_EQ(dialogs.Calls[0].Text, help);
            EXPECT_EQ(form->ktINI_File1->ReadString("stock.COLOURS", "ID"), "") << "the file is not read";
            // With the request already set, Run returns at once instead of waiting for events.
            EXPECT_EQ(static_cast<gui::TApplication*>(qApp)->Run(), 0) << "ends without running";
        } else {
            EXPECT_TRUE(dialogs.Calls.empty());
            // Both cases without help read the same file: /ini names the one that is used by
            // default here.
            EXPECT_EQ(form->ktINI_File1->ReadString("stock.COLOURS", "ID"), "10");
        }
    }
}

TEST_F(WidthStore, WithoutAWidthFileBesideTheProgramTheWidthsLiveInTheConfigFolder)
{
    const std::string configFile = configHome.file("dbscope.ini");
    Start();
    SelectTable("stock", "COLOURS");
    SetWidths(SavedWidths);
    form->Save_Column_Widths_UIButton->click();
    // The file did not exist, so it begins with the blank line that is put before an added
    // section.
    EXPECT_EQ(readFile(configFile), "\r\n[stock.COLOURS]\r\nID    = 50\r\nNAME  = 120\r\nSHADE = 80\r\n");
    EXPECT_FALSE(std::filesystem::exists(WidthFile()));

    // The next start reads them back from there.
    form.reset();
    // The session and the location object are released too, so nothing held in memory can supply
    // the widths.
    session.reset();
    FreeFirebird_Location();
    Start();
    SelectTable("stock", "COLOURS");
    EXPECT_EQ(ColumnWidths(), SavedWidths);

    // A width file put beside the program wins from then on.
    writeFile(WidthFile(), "[stock.COLOURS]\r\nID = 33\r\nNAME = 44\r\nSHADE = 55\r\n");
    form.reset();
    session.reset();
    FreeFirebird_Location();
    Start();
    SelectTable("stock", "COLOURS");
    // The config folder still holds 50, 120 and 80, so these numbers show which file was read.
    EXPECT_EQ(ColumnWidths(), (std::vector<int>{33, 44, 55}));
    EXPECT_TRUE(errorBox.Messages.empty());
}

} // namespace
