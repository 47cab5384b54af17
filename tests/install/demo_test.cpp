// The demo script run as a user runs it, on copies of the built programs in
// a build folder of its own, without a display.
#include "process.h"
#include "test_database.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runProcess;
using testsupport::writeFile;

// A listening socket on 127.0.0.1, closed with the object.
class TakenPort {
public:
    // Port 0 in the zeroed address lets the system choose a free port; listen keeps it occupied,
    // and getsockname reads back the number chosen.
    TakenPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 1) != 0)
            ADD_FAILURE() << "no port to take";
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { ::close(socket_); }
    // A copy would close the same socket twice.
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

// Gives each test a build folder of its own with copies of the four programs, and points the
// scripts at it through BUILD_DIR.
class Demo : public ::testing::Test {
protected:
    Demo()
    {
        // Mode 0755 lets processes of other users enter and list the folder.
        fs::permissions(build.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(bin());
        for (const char* program : {"dbscope", "sqlbench", "datloader", "webscope"})
            fs::copy_file(std::string(SUITE_BIN_DIR) + "/" + program, bin() + "/" + program);
    }
    // Stops a server that a demo run left behind. A destructor's body runs before the members are
    // destroyed, so the build folder still exists here.
    ~Demo() override { Script("webscope-serve.sh", {"stop"}); }

    std::string bin() const { return build.file("bin"); }
    std::string aliases() const { return bin() + "/Firebird_Aliases.ini"; }

    testsupport::ProcessResult Script(const std::string& name, std::vector<std::string> args) const
    {
        testsupport::ProcessOptions options;
        options.env = {{"BUILD_DIR", build.path()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        // Bash takes the script's path as its first argument and hands the rest to the script.
        args.insert(args.begin(), std::string(SUITE_SOURCE_DIR) + "/scripts/" + name);
        return runProcess("/bin/bash", args, options);
    }
    testsupport::ProcessResult RunDemo(int port) const
    {
        return Script("demo.sh", {"--no-build", "--port", std::to_string(port)});
    }

    testsupport::TempFolder build;
};

TEST_F(Demo, RunningItAgainKeepsTheUsersAliasesAndServesOnTheGivenPort)
{
    const int port = testsupport::freeLocalPort();
    const auto first = RunDemo(port);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const std::string demoLine = "Demo = " + build.file("demo/demo.fdb") + "\r\n";
    ASSERT_EQ(readFile(aliases()), "\r\n[Databases]\r\n" + demoLine);

    // This file has no Demo alias, so the second run must add it as the last line of [Databases],
    // before the blank line and [Other], and leave the other bytes as they are.
    const std::string mine = "; my own\r\n[Databases]\r\nMine = /home/me/mine.fdb\r\n";
    writeFile(aliases(), mine + "\r\n[Other]\r\nKey = kept\r\n");
    // The test stops nothing between the runs, so this one must also succeed on a port the first
    // run was told to serve on.
    const auto second = RunDemo(port);
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_EQ(readFile(aliases()), mine + demoLine + "\r\n[Other]\r\nKey = kept\r\n");
    EXPECT_NE(second.out.find("Webscope is served at http://127.0.0.1:" + std::to_string(port) + "/Webscope.exe"),
              std::string::npos)
        << second.out;
}

TEST_F(Demo, ATakenPortIsSaidInOneLineAndTheDemoGoesOn)
{
    // Holds the port until the test ends, so it is still taken while the script runs.
    const TakenPort taken;
    const auto run = RunDemo(taken.port());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Webscope is not served: port " + std::to_string(taken.port()) +
                           " on 127.0.0.1 is taken by another program; run the demo with --port N to choose another.\n"),
              std::string::npos)
        << run.out;
    // The refusal reads "is not served", so this text would appear only if the script reported
    // success as well.
    EXPECT_EQ(run.out.find("Webscope is served"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Sqlbench ("), std::string::npos) << "the demo stopped early:\n" << run.out;
}

} // namespace
