/*
 * Checks how TktINI_File treats the program's arguments: which words become parameters, which ini
 * file they select, when the help box appears and how a map puts parameter values into ini keys.
 * Settings have to be made before Load(), because it installs the arguments and then calls
 * Loaded(), which acts on both. Results are read back from the component, from the calls recorded
 * in dialogs.Calls and from the terminate request.
 */
#include <gtest/gtest.h>

#include "ktINI_File.h"
#include "library_fixture.h"

namespace {

using testsupport::writeFile;
using V = std::vector<std::string>;

const char* const DefaultHelp = "Command line options:\r\n"
                                "   /ini filename\t- Specifies the ini file to use\r\n"
                                "   /?           \t- Gets this help\r\n";

class IniCmdLineTest : public LibraryTest {
protected:
    // Loads a component the way a program does: settings first, then Loaded().
    void Load(TktINI_File& ini, std::vector<std::string> args)
    {
        Arguments(std::move(args));
        ini.Loaded();
    }

    // Looks for the unchanged default text, so a help text replaced by an OnCmdLnHelp handler does
    // not count.
    bool HelpShown() const
    {
        for (const auto& call : dialogs.Calls)
            if (call.Text == DefaultHelp)
                return true;
        return false;
    }
};

// Expected values have the form NAME=value with the name in upper case. The help flag stands for
// three results: the help box, the request to end, and one dialog instead of none.
struct ParseCase {
    std::vector<std::string> args;
    V values;           // CmdLineValues
    std::string fullPath;
    bool help;
};

TEST_F(IniCmdLineTest, ArgumentsBecomeParameters)
{
    const std::string defaultPath = folder.file("prog.ini");
    const std::string xIni = folder.file("x.ini");
    // A parameter without a value gets NullValue_xx, so a bare /ini even selects a file of that
    // name, while "/ini=" gives an empty value and leaves the default path. With /ini given twice
    // both values are kept, but the first one names the file. Words before the first parameter and
    // a lone "-", "--" or "/" are dropped. A bare x.ini is placed in the test folder, whereas
    // sub/x.ini stays as written.
    const ParseCase cases[] = {
        {{}, {}, defaultPath, false},
        {{"/ini", "/etc/suite/a.ini"}, {"INI=/etc/suite/a.ini"}, "/etc/suite/a.ini", false},
        {{"/ini=/etc/suite/a.ini"}, {"INI=/etc/suite/a.ini"}, "/etc/suite/a.ini", false},
        {{"-ini", "/etc/suite/a.ini"}, {"INI=/etc/suite/a.ini"}, "/etc/suite/a.ini", false},
        {{"--ini=/etc/suite/a.ini"}, {"INI=/etc/suite/a.ini"}, "/etc/suite/a.ini", false},
        {{"/ini", "=", "x.ini"}, {"INI=x.ini"}, xIni, false},
        {{"/ini = x.ini"}, {"INI=x.ini"}, xIni, false},
        {{"/Ini", "\"/home/ann/my data/a.ini\""}, {"INI=/home/ann/my data/a.ini"}, "/home/ann/my data/a.ini", false},
        {{"/ini", "/home/ann/my data/a.ini"}, {"INI=/home/ann/my data/a.ini"}, "/home/ann/my data/a.ini", false},
        {{"/INI", "a.ini", "/ini", "b.ini"}, {"INI=a.ini", "INI=b.ini"}, folder.file("a.ini"), false},
        {{"/ini"}, {"INI=NullValue_xx"}, folder.file("NullValue_xx"), false},
        {{"/ini", "/x.ini"}, {"INI=/x.ini"}, "/x.ini", false},
        {{"/ini="}, {"INI="}, defaultPath, false},
        {{"ignored", "-", "--", "/", "/ini", "sub/x.ini"}, {"INI=sub/x.ini"}, "sub/x.ini", false},
        {{"/date", "2005/07/22"}, {"DATE=2005/07/22"}, defaultPath, true},
        {{"--help"}, {"HELP=NullValue_xx"}, defaultPath, true},
        {{"/?"}, {"?=NullValue_xx"}, defaultPath, true},
        {{"/ini", "/data/a.ini", "/?"}, {"INI=/data/a.ini", "?=NullValue_xx"}, "/data/a.ini", true},
    };
    for (const ParseCase& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += "[" + a + "] ";
        // Both records outlive a component: without the reset, the --help row would also count the
        // box from the /date row.
        dialogs.Calls.clear();
        ktClearTerminateRequest();
        TktINI_File ini;
        Load(ini, c.args);
        EXPECT_EQ(ini.CmdLineValues().Lines(), c.values) << shown;
        EXPECT_EQ(ini.FullPath(), c.fullPath) << shown;
        EXPECT_EQ(HelpShown(), c.help) << shown;
        EXPECT_EQ(ktTerminateRequested(), c.help) << shown;
        EXPECT_EQ(dialogs.Calls.size(), c.help ? 1u : 0u) << shown;
    }
}

TEST_F(IniCmdLineTest, ListedParametersAndCmdLineParm)
{
    TktINI_File ini;
    ini.SetCmdLineParms("/in;/show");
    Load(ini, {"/in", "/home/ann/stock.dat", "-show"});
    EXPECT_TRUE(ini.CmdLineKnown());
    EXPECT_TRUE(dialogs.Calls.empty());
    // Lookup ignores case and accepts the name with or without its slash. NullValue_xx marks a
    // parameter given without a value; an absent one answers an empty string.
    EXPECT_EQ(ini.CmdLineParm("in"), "/home/ann/stock.dat");
    EXPECT_EQ(ini.CmdLineParm("/IN"), "/home/ann/stock.dat");
    EXPECT_EQ(ini.CmdLineParm("/show"), "NullValue_xx");
    EXPECT_EQ(ini.CmdLineParm("xyz"), "");
    EXPECT_EQ(ini.CmdLineParm(""), "");
    EXPECT_EQ(ini.CmdLineParm("/"), "");

    TktINI_File words;
    words.SetCmdLineParms("/in;/show");
    // The leading word belongs to no parameter and is dropped; the two words after /in become one
    // value, joined by a blank.
    Load(words, {"program-words", "/in", "a.dat", "b.dat"});
    EXPECT_EQ(words.CmdLineParm("in"), "a.dat b.dat");

    // "/data.csv" has the same shape as a switch. Naming /in in SetCmdLineValueParms makes it the
    // value of /in, whichever of the two parameters comes first.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/in", "/data.csv", "/show"},
                                                 std::vector<std::string>{"/show", "/in", "/data.csv"}}) {
        dialogs.Calls.clear();
        TktINI_File rootFile;
        rootFile.SetCmdLineParms("/in;/show");
        rootFile.SetCmdLineValueParms("/in");
        Load(rootFile, args);
        EXPECT_TRUE(rootFile.CmdLineKnown()) << args[0];
        EXPECT_TRUE(dialogs.Calls.empty()) << args[0];
        EXPECT_EQ(rootFile.CmdLineParm("in"), "/data.csv") << args[0];
        EXPECT_EQ(rootFile.CmdLineParm("show"), "NullValue_xx") << args[0] << ": a flag takes no value";
    }

    // Setting a list replaces the default "/ini", so /ini now counts as unknown and brings up the
    // help.
    TktINI_File iniNotListed;
    iniNotListed.SetCmdLineParms("/in;/show");
    Load(iniNotListed, {"/ini", "x.ini"});
    EXPECT_FALSE(iniNotListed.CmdLineKnown()) << "/ini does not pass /in;/show";
    EXPECT_TRUE(HelpShown());
    EXPECT_EQ(iniNotListed.Filename(), "x.ini") << "/ini still names the file";
}

TEST_F(IniCmdLineTest, ProgramLoadReadsTheFileNamedByIni)
{
    writeFile(folder.file("settings.ini"), "[Databases]\nDemo=/srv/demo.fdb\n");
    TktINI_File ini;
    ini.SetFilename("Firebird_Aliases.ini");
    ini.SetOpenOnLoad(true);
    Load(ini, {"/ini", folder.file("settings.ini")});
    EXPECT_EQ(ini.FullPath(), folder.file("settings.ini"));
    EXPECT_EQ(ini.ReadString("Databases", "demo"), "/srv/demo.fdb");
    EXPECT_TRUE(dialogs.Calls.empty());
    EXPECT_FALSE(ktTerminateRequested());
}

TEST_F(IniCmdLineTest, ProgramLoadWithHelpShowsItAndAsksToEnd)
{
    writeFile(folder.file("prog.ini"), "[S]\nk=v\n");
    TktINI_File ini;
    int readComplete = 0;
    ini.OnReadComplete = [&readComplete](TktCustomFile_IO&) { ++readComplete; };
    Load(ini, {"--help"});
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].CallKind, TktScriptedDialogs::Kind::Message);
    EXPECT_EQ(dialogs.Calls[0].Text, DefaultHelp);
    EXPECT_EQ(dialogs.Calls[0].Buttons, TktMsgButtons::OK);
    EXPECT_TRUE(ktTerminateRequested());
    EXPECT_EQ(dialogs.TerminateCount, 1);
    EXPECT_EQ(readComplete, 0) << "the file is not read";
    // True on a new component, so the load itself has switched it off.
    EXPECT_FALSE(ini.OpenOnLoad());
}

TEST_F(IniCmdLineTest, HelpHandlerMayChangeOrSilenceTheHelp)
{
    writeFile(folder.file("prog.ini"), "[S]\nk=v\n");
    TktINI_File silenced;
    std::string given;
    // The handler decides through the text it gets by reference: emptied, it suppresses both the
    // box and the request to end; replaced, the new text is shown.
    silenced.OnCmdLnHelp = [&given](std::string& text) {
        given = text;
        text.clear();
    };
    Load(silenced, {"/?", "/unknown"});
    EXPECT_EQ(given, DefaultHelp);
    EXPECT_TRUE(dialogs.Calls.empty());
    EXPECT_FALSE(ktTerminateRequested());
    EXPECT_EQ(silenced.ReadString("S", "k"), "v") << "the file is read as usual";

    TktINI_File changed;
    changed.OnCmdLnHelp = [](std::string& text) { text = "Usage: prog /in file\r\n"; };
    Load(changed, {"/x"});
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "Usage: prog /in file\r\n");
}

TEST_F(IniCmdLineTest, IgnoreCmdLineTakesNothing)
{
    TktINI_File ini;
    ini.SetIgnore_CmdLine(true);
    Load(ini, {"/ini", "/elsewhere/a.ini", "/?"});
    EXPECT_EQ(ini.FullPath(), folder.file("prog.ini"));
    EXPECT_EQ(ini.CmdLineParm("ini"), "");
    EXPECT_TRUE(dialogs.Calls.empty());
}

TEST_F(IniCmdLineTest, MapPutsParameterValuesIntoKeysAheadOfFileAndDefaults)
{
    writeFile(folder.file("prog.ini"), "[Database]\nalias=fromfile\nuser=fromfile\n");
    TktINI_File ini;
    ini.SetCmdLineParms("/db;/u;/x");
    // A map line reads "parameter = section ; key", with the slash and the blanks optional. The
    // first semicolon ends the section name, so x goes to the key "key;with;semicolons" in S.
    ini.SetCmdLineMap(TStringList{"/db = Database ; alias", "u=Database;user", "absent = Database ; other",
                                  "x = S ; key;with;semicolons"});
    ini.SetINI_Default(TStringList{"[Database]", "alias=default", "port=3050", "other=dflt"});
    int mapped = 0;
    ini.OnMapCmdLine = [&mapped](TktCustomFile_IO&) { ++mapped; };
    Load(ini, {"/db", "samples", "/x", "v"});
    EXPECT_EQ(mapped, 1);
    // alias has three sources here, in rising order of precedence: default, fromfile and samples.
    EXPECT_EQ(ini.ReadString("Database", "alias"), "samples") << "the command line beats the file";
    EXPECT_EQ(ini.ReadString("Database", "user"), "fromfile") << "a mapped parameter not given changes nothing";
    EXPECT_EQ(ini.ReadString("Database", "port"), "3050");
    EXPECT_EQ(ini.ReadString("Database", "other"), "dflt");
    EXPECT_EQ(ini.ReadString("S", "key;with;semicolons"), "v");
}

TEST_F(IniCmdLineTest, BadMapLinesEachGetAnErrorBox)
{
    TktINI_File ini;
    ini.SetCmdLineParms("/db");
    // The first line lacks a key and the third a parameter name, so these two get a box, while the
    // blank line is skipped silently. The last line must still apply after the errors.
    ini.SetCmdLineMap(TStringList{"/db = Database", "  ", "= S ; k", "/db = Database ; alias"});
    int mapped = 0;
    ini.OnMapCmdLine = [&mapped](TktCustomFile_IO&) { ++mapped; };
    Load(ini, {"/db", "samples"});
    ASSERT_EQ(dialogs.Calls.size(), 2u);
    EXPECT_EQ(dialogs.Calls[0].Caption, "Command Line Map Error");
    EXPECT_EQ(dialogs.Calls[0].Text, "The following is not a valid CmdLineMap string\r\n\r\n/db = Database");
    EXPECT_EQ(dialogs.Calls[0].Buttons, TktMsgButtons::OK);
    EXPECT_EQ(dialogs.Calls[1].Text, "The following is not a valid CmdLineMap string\r\n\r\n= S ; k");
    EXPECT_EQ(ini.ReadString("Database", "alias"), "samples") << "good lines still apply";
    EXPECT_FALSE(ktTerminateRequested());
    EXPECT_EQ(mapped, 1);
}

TEST_F(IniCmdLineTest, MapAppliesEvenWhenHelpIsShown)
{
    TktINI_File ini;
    // With no parameter list set, /db is unknown under the default one, which is what brings up
    // the help.
    ini.SetCmdLineMap(TStringList{"db=S;k"});
    Load(ini, {"/db", "v"});
    EXPECT_TRUE(HelpShown());
    EXPECT_EQ(ini.ReadString("S", "k"), "v");
}

} // namespace
