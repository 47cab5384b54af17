// Each program answers --version on standard output and ends, with or
// without a display, before looking at any other option.
#include "config_home.h"
#include "ktSuite.h"
#include "process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessOptions;
using testsupport::runProcess;

std::string Program(const std::string& name)
{
    // The folder comes from the build through SUITE_BIN_DIR, so the tests start the built programs
    // and not installed ones found on the search path.
    return std::string(SUITE_BIN_DIR) + "/" + name;
}

std::string VersionLine(const std::string& name)
{
    // The expected text includes the line end, and the callers compare whole output with it, so a
    // second line or a missing newline fails the test.
    return name + " (" + ktSuite::Name + ") " + ktSuite::Version + "\n";
}

// No display at all, or Qt's offscreen platform.
ProcessOptions Display(bool shown)
{
    ProcessOptions options;
    // All three variables are cleared first, so a desktop session in which the tests run cannot
    // lend the program its display. With shown set, the last one is then given the value
    // offscreen.
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    if (shown)
        options.env["QT_QPA_PLATFORM"] = "offscreen";
    return options;
}

TEST(VersionOption, EveryProgramPrintsItsNameAndVersionAndEnds)
{
    // The option stands alone, behind another option and ahead of one. In the last line /in names
    // a file that the test does not create, so a program that handled /in first could not end with
    // exit code 0 and an empty error output.
    const std::vector<std::vector<std::string>> commandLines = {
        {"--version"}, {"/show", "--version"}, {"/?", "--version"}, {"--version", "/in", "missing.dat"}};
    for (const char* name : {"dbscope", "sqlbench", "datloader", "webscope"})
        for (bool shown : {false, true})
            for (const auto& args : commandLines) {
                SCOPED_TRACE(std::string(name) + (shown ? " offscreen " : " no display ") + testing::PrintToString(args));
                const auto result = runProcess(Program(name), args, Display(shown));
                EXPECT_EQ(result.exitCode, 0);
                EXPECT_EQ(result.out, VersionLine(name));
                EXPECT_EQ(result.err, "");
            }
}

TEST(VersionOption, WebscopeRunAsCgiTakesNothingFromItsCommandLine)
{
    testsupport::ConfigHome configHome;
    ProcessOptions cgi;
    // GATEWAY_INTERFACE marks the run as a CGI request. A web server may pass a query string
    // without = on as command-line arguments, so there an argument can come from the request and
    // must not act as an option.
    cgi.env = {{"GATEWAY_INTERFACE", "CGI/1.1"}, {"REQUEST_METHOD", "GET"}, {"QUERY_STRING", ""}};
    const auto result = runProcess(Program("webscope"), {"--version"}, cgi);
    EXPECT_EQ(result.out.find(VersionLine("webscope")), std::string::npos);
    EXPECT_NE(result.out.find("<html>"), std::string::npos) << "a page as for any request";
}

} // namespace

namespace {

TEST(HelpOption, SqlbenchPrintsItsUsageWithOrWithoutADisplay)
{
    for (const char* help : {"--help", "-h", "/?"})
        for (bool shown : {false, true}) {
            SCOPED_TRACE(std::string(help) + (shown ? " offscreen" : " no display"));
            const auto result = runProcess(Program("sqlbench"), {help}, Display(shown));
            EXPECT_EQ(result.exitCode, 0);
            // Only the beginning is fixed here, so the option descriptions below the usage line
            // can change without breaking the test.
            EXPECT_TRUE(result.out.starts_with("Usage: sqlbench [/ini FILE] [--version]\n")) << result.out;
            EXPECT_NE(result.out.find("--version"), std::string::npos);
            EXPECT_EQ(result.err, "");
        }
}

} // namespace
