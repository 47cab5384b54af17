// The local server (SuperClassic mode) and the embedded engine on one file:
// Webscope served through the server while a desktop session holds the file.

#include "process.h"
#include "sharing_fixture.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::ProcessResult;
using testsupport::runProcess;
using testsupport::TempFolder;
using testsupport::TestDatabase;

namespace {

int FreePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Webscope behind lighttpd, started by the project's script, with one alias.
class WebscopeSite {
public:
    WebscopeSite(const std::string& alias, const std::string& location) : port(FreePort())
    {
        testsupport::writeFile(folder.file("aliases.ini"), "[Databases]\r\n" + alias + " = " + location + "\r\n");
        ProcessResult r = Script({"start", "--port", std::to_string(port), "--aliases", folder.file("aliases.ini"),
                                  "--program", SUITE_BIN_DIR "/webscope"});
        if (r.exitCode != 0)
            throw std::runtime_error("the web server did not start: " + r.out + r.err);
    }
    ~WebscopeSite() { Script({"stop"}); }
    WebscopeSite(const WebscopeSite&) = delete;
    WebscopeSite& operator=(const WebscopeSite&) = delete;

    // The page of `table` in `alias`, as a browser's post asks for it.
    std::string Page(const std::string& alias, const std::string& table)
    {
        std::string url = "http://127.0.0.1:" + std::to_string(port) + "/Webscope.exe";
        std::string form = "Databases=" + alias + "&Old_Database=" + alias + "&tables=" + table + "&Pressed_Button=ID";
        ProcessResult r = runProcess("curl", {"-s", "--max-time", "60", "--data-binary", form, url});
        return r.exitCode == 0 ? r.out : "curl failed: " + r.err;
    }

private:
    ProcessResult Script(std::vector<std::string> args)
    {
        args.insert(args.begin(), SUITE_SOURCE_DIR "/scripts/webscope-serve.sh");
        args.insert(args.end(), {"--site", folder.path() + "/site"});
        return runProcess("bash", args);
    }

    TempFolder folder;
    int port;
};

bool Shows(const std::string& page, const std::string& value)
{
    return page.find("<pre>" + value + "</pre>") != std::string::npos;
}

} // namespace

TEST_F(SessionTest, WebscopeThroughTheServerWhileADesktopSessionHoldsTheFile)
{
    TestDatabase db(kSharedSchema, TestDatabase::Access::Server);
    AliasFile("[Databases]\nDesk = " + db.path() + "\nNet = " + db.location() + "\n");

    // Dbscope's session opens the plain path with the embedded engine and writes.
    TChild_DataModule dbscope(TSessionProgram::Dbscope);
    dbscope.SetDatabaseAlias("Desk");
    ASSERT_TRUE(dbscope.IBDatabase_Basic->Connected()) << dbscope.ConnectError();
    dbscope.ExecuteSQL("INSERT INTO ITEMS VALUES (1, 'desk')");

    WebscopeSite site("Main", db.location());
    std::string page = site.Page("Main", "ITEMS");
    EXPECT_TRUE(Shows(page, "desk")) << page;

    // A write through the server, which the embedded session and Webscope both read.
    TBasic_DataModule sqlbench(TSessionProgram::Sqlbench);
    auto login = testsupport::serverCredentials();
    sqlbench.IBDatabase_Basic->SetUserName(login.user);
    sqlbench.IBDatabase_Basic->SetPassword(login.password);
    sqlbench.SetDatabaseAlias("Net");
    ASSERT_TRUE(sqlbench.IBDatabase_Basic->Connected()) << sqlbench.ConnectError();
    sqlbench.ExecuteSQL("INSERT INTO ITEMS VALUES (2, 'server')");

    EXPECT_EQ(TableNames(dbscope), (std::vector<std::string>{"desk", "server"}));
    dbscope.ExecuteSQL("INSERT INTO ITEMS VALUES (3, 'desk again')");
    page = site.Page("Main", "ITEMS");
    EXPECT_TRUE(Shows(page, "server") && Shows(page, "desk again")) << page;
}
