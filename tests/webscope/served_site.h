#pragma once
// Webscope served by the real web server (lighttpd on 127.0.0.1) from a
// site folder of its own, set up and taken down by the serve script.

#include "process.h"
#include "test_database.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace webscope_test {

inline const std::string kServeScript = SUITE_SOURCE_DIR "/scripts/webscope-serve.sh";

class ServedSite {
public:
    // settings: the text of Webscope.ini beside the program; empty: none.
    // moreOptions: for the serve script's start (--fastcgi, --reader ...).
    explicit ServedSite(const std::string& aliases, const std::string& settings = {},
                        const std::vector<std::string>& moreOptions = {})
        : port(testsupport::freeLocalPort())
    {
        testsupport::writeFile(folder.file("aliases.ini"), aliases);
        std::vector<std::string> options = {"--port", std::to_string(port), "--aliases", folder.file("aliases.ini"),
                                            "--program", SUITE_BIN_DIR "/webscope"};
        if (!settings.empty()) {
            testsupport::writeFile(folder.file("Webscope.ini"), settings);
            options.insert(options.end(), {"--settings", folder.file("Webscope.ini")});
        }
        options.insert(options.end(), moreOptions.begin(), moreOptions.end());
        testsupport::ProcessResult r = Script("start", options);
        if (r.exitCode != 0)
            throw std::runtime_error("the web server did not start: " + r.err);
    }
    ~ServedSite() { Script("stop", {}); }
    ServedSite(const ServedSite&) = delete;
    ServedSite& operator=(const ServedSite&) = delete;

    std::string Url(const std::string& path = "Webscope.exe") const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + path;
    }
    std::string Folder() const { return folder.path() + "/site"; }
    int Port() const { return port; }

    // Runs the serve script's command on this site.
    testsupport::ProcessResult Script(const std::string& command, std::vector<std::string> options)
    {
        std::vector<std::string> args = {kServeScript, command, "--site", Folder()};
        args.insert(args.end(), options.begin(), options.end());
        return testsupport::runProcess("bash", args);
    }

private:
    testsupport::TempFolder folder;
    int port;
};

// Whether some running site (another test's, another checkout's) holds
// grants on the engine's lock folder, which a stop then leaves in place.
inline bool LockFolderInUse()
{
    const std::string record = testsupport::readFile("/var/lib/webscope-serve/grants");
    return record.find("\t/tmp/firebird\n") != std::string::npos;
}

inline std::string AliasFile(const std::vector<std::pair<std::string, std::string>>& aliases)
{
    std::string text = "[Databases]\r\n";
    for (const auto& [alias, location] : aliases)
        text += alias + " = " + location + "\r\n";
    return text;
}

} // namespace webscope_test
