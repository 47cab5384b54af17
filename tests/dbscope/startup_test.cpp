// Dbscope's start: an alias file that cannot be read, and the help on a terminal.
#include "window_fixture.h"

#include "process.h"

#include <QProcess>

#include <csignal>
#include <filesystem>

namespace {

using windowtest::DbscopeWindow;

TEST_F(DbscopeWindow, AnAliasFileThatCannotBeReadIsReportedAndTheWindowOpensWithoutAliases)
{
    // A file whose reading fails, even for root.
    std::filesystem::create_symlink("/proc/self/mem", AliasFile());
    // The command line has only the program's path and no /ini, so the alias file has to be found
    // at its usual place. Both must be set up before the session and the form are built.
    ktSetCommandLine({folder.file("dbscope")});
    session = std::make_unique<TChild_DataModule>(TSessionProgram::Dbscope);
    // The read error must not leave the constructor; it has to arrive as exactly one message in
    // the error box, with the window still usable.
    ASSERT_NO_THROW(form = std::make_unique<TForm1>(*session));
    form->show();
    ASSERT_EQ(errorBox.Messages.size(), 1u);
    EXPECT_FALSE(errorBox.Messages[0].empty());
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "Qel");
    // Guards child(0) below. An item without flags can be neither selected nor used, so the hint
    // cannot be taken for an alias.
    ASSERT_EQ(Root()->childCount(), 1) << "only the greyed hint on adding a database";
    EXPECT_EQ(Root()->child(0)->flags(), Qt::NoItemFlags);
    EXPECT_FALSE(DataPageShown());
}

TEST(DbscopeProgram, WithoutADisplayTheHelpGoesToStandardOutput)
{
    testsupport::ProcessOptions options;
    // std::nullopt removes the variable for the started program, so a display of the machine
    // running the test does not count.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        options.env[name] = std::nullopt;
    const std::string help = "Command line options:\n"
                             "   /ini filename\t- Specifies the ini file to use\n"
                             "   /?           \t- Gets this help\n";
    // An unknown option is answered like a request for help: the same text on standard output and
    // status 0.
    for (const char* option : {"/?", "--help", "/unknown"}) {
        SCOPED_TRACE(option);
        const auto result = testsupport::runProcess(SUITE_BIN_DIR "/dbscope", {option}, options);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, help);
        EXPECT_EQ(result.err, "");
    }
    // Without an option the program needs its window, so here the missing display is an error:
    // status 2 and a message on standard error only.
    const auto plain = testsupport::runProcess(SUITE_BIN_DIR "/dbscope", {}, options);
    EXPECT_EQ(plain.exitCode, 2);
    EXPECT_EQ(plain.out, "");
    EXPECT_NE(plain.err.find("no display"), std::string::npos) << plain.err;
}

} // namespace

namespace {

// SIGTERM and SIGINT end the program as closing its window does: the pending
// edit is posted and committed; when the post fails, the error goes to
// standard error and the program ends all the same.
TEST(DbscopeProgram, ASignalEndsTheProgramAsClosingTheWindowDoes)
{
    const std::string tooLong(40, 'x'); // NAME is VARCHAR(20)
    // One row per run: the signal, the text typed into NAME, the expected exit status and the name
    // stored at the end. The 40 characters do not fit the column, so that post fails and the old
    // "red" stays, with status 1.
    const struct {
        int signal;
        std::string text;
        int exitCode;
        const char* stored;
    } cases[] = {
        {SIGTERM, "crimson", 0, "crimson"},
        {SIGINT, "scarlet", 0, "scarlet"},
        {SIGTERM, tooLong, 1, "red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.signal));
        // New for each case, because every run edits the same row, ID 1.
        testsupport::TempFolder folder;
        testsupport::TestDatabase stock(windowtest::StockSchema);
        const std::string aliases = folder.file("Firebird_Aliases.ini");
        testsupport::writeFile(aliases, "[Databases]\r\nstock = " + stock.location() + "\r\n");

        QProcess driver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Lets the driver show its window without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DRIVER_TEXT", QString::fromStdString(c.text));
        driver.setProcessEnvironment(environment);
        driver.start(SUITE_BIN_DIR "/dbscope_signal_driver", {"/ini", QString::fromStdString(aliases)});
        ASSERT_TRUE(driver.waitForStarted());
        // The signal must not be sent before "ready", as until then the text may not be in the
        // field yet. The limit of 60000 ms holds for each wait, not for the whole loop.
        while (!driver.readAllStandardOutput().contains("ready"))
            ASSERT_TRUE(driver.waitForReadyRead(60000)) << driver.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(driver.processId()), c.signal);
        ASSERT_TRUE(driver.waitForFinished(60000)) << "still running after the signal";
        // A process killed by the signal itself would give CrashExit; NormalExit shows that the
        // program handled it and ended on its own.
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(driver.exitCode(), c.exitCode);
        const std::string errors = driver.readAllStandardError().toStdString();
        if (c.exitCode == 0)
            EXPECT_EQ(errors.find("Dbscope:"), std::string::npos) << errors;
        else
            EXPECT_NE(errors.find("Dbscope: "), std::string::npos) << errors;
        // Read from outside after the program has ended, so only what it committed is seen.
        EXPECT_EQ(widgettest::Committed(stock.location(), "select NAME from COLOURS where ID = 1"),
                  std::vector<std::string>{c.stored});
    }
}

} // namespace
