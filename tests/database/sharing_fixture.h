#pragma once
// What the sharing tests share: the rows of ITEMS the way Dbscope shows a
// table, and Webscope served by the project's script.

#include "process.h"
#include "session_fixture.h"

#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

inline const char* const kSharedSchema = "CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));";

// Dbscope's way to show a table: a fresh transaction, the table reopened.
inline std::vector<std::string> TableNames(TChild_DataModule& session)
{
    TIBTable& table = *session.IBTable1;
    table.Close();
    if (session.IBTransaction_Basic->InTransaction())
        session.IBTransaction_Basic->Rollback();
    table.SetTableName("ITEMS");
    table.Open();
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next())
        names.push_back(table.FieldByName("NAME").AsString());
    return names;
}


// Webscope behind lighttpd, started by the project's script, with one alias.
class WebscopeSite {
public:
    WebscopeSite(const std::string& alias, const std::string& location) : port(testsupport::freeLocalPort())
    {
        testsupport::writeFile(folder.file("aliases.ini"), "[Databases]\r\n" + alias + " = " + location + "\r\n");
        testsupport::ProcessResult r = Script({"start", "--port", std::to_string(port), "--aliases", folder.file("aliases.ini"),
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
        testsupport::ProcessResult r = testsupport::runProcess("curl", {"-s", "--max-time", "60", "--data-binary", form, url});
        return r.exitCode == 0 ? r.out : "curl failed: " + r.err;
    }

    // The alias file the site's program reads.
    std::string ServedAliases() const { return testsupport::readFile(folder.path() + "/site/run/config/firebird-table-tools/Firebird_Aliases.ini"); }

private:
    testsupport::ProcessResult Script(std::vector<std::string> args)
    {
        args.insert(args.begin(), SUITE_SOURCE_DIR "/scripts/webscope-serve.sh");
        args.insert(args.end(), {"--site", folder.path() + "/site"});
        return testsupport::runProcess("bash", args);
    }

    testsupport::TempFolder folder;
    int port;
};

inline bool Shows(const std::string& page, const std::string& value)
{
    return page.find("<pre>" + value + "</pre>") != std::string::npos;
}

