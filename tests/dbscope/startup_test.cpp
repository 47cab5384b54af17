// Dbscope's start: an alias file that cannot be read, and the help on a terminal.
#include "window_fixture.h"

#include "process.h"

#include <filesystem>

namespace {

using windowtest::DbscopeWindow;

TEST_F(DbscopeWindow, AnAliasFileThatCannotBeReadIsReportedAndTheWindowOpensWithoutAliases)
{
    // A file whose reading fails, even for root.
    std::filesystem::create_symlink("/proc/self/mem", AliasFile());
    ktSetCommandLine({folder.file("dbscope")});
    session = std::make_unique<TChild_DataModule>(TSessionProgram::Dbscope);
    ASSERT_NO_THROW(form = std::make_unique<TForm1>(*session));
    form->show();
    ASSERT_EQ(errorBox.Messages.size(), 1u);
    EXPECT_FALSE(errorBox.Messages[0].empty());
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "Qel");
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_FALSE(DataPageShown());
}

TEST(DbscopeProgram, WithoutADisplayTheHelpGoesToStandardOutput)
{
    testsupport::ProcessOptions options;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        options.env[name] = std::nullopt;
    const std::string help = "Command line options:\n"
                             "   /ini filename\t- Specifies the ini file to use\n"
                             "   /?           \t- Gets this help\n";
    for (const char* option : {"/?", "--help", "/unknown"}) {
        SCOPED_TRACE(option);
        const auto result = testsupport::runProcess(SUITE_BIN_DIR "/dbscope", {option}, options);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, help);
        EXPECT_EQ(result.err, "");
    }
    const auto plain = testsupport::runProcess(SUITE_BIN_DIR "/dbscope", {}, options);
    EXPECT_EQ(plain.exitCode, 2);
    EXPECT_EQ(plain.out, "");
    EXPECT_NE(plain.err.find("no display"), std::string::npos) << plain.err;
}

} // namespace
