// Webscope: a CGI program that answers each request with one HTML page; in
// the FastCGI mode one process answers request after request.

#include "CGI_Gateway.h"
#include "FastCgi_Loop.h"
#include "Firebird_Location_DM.h"
#include "Served_Login.h"
#include "Webscope_frm.h"
#include "ktProcess.h"
#include "ktSuite.h"

#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

// Hands the web server its end of file at once; what follows (detaching,
// the client library's shutdown) no longer delays the visitor.
void ReleaseStandardOutput()
{
    std::cout.flush();
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

// A login file that cannot be used ends the program before any request.
bool ServedLoginReadable()
{
    try {
        webscope::ReadServedLogin();
        return true;
    } catch (const std::exception& error) {
        std::cerr << "webscope: " << error.what() << std::endl;
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A FastCGI process reads no arguments, as a CGI run reads none.
    if (webscope::StartedForFastCgi()) {
        if (!ServedLoginReadable())
            return 1;
        ktSetCommandLine(1, argv);
        webscope::TSessionKeeper keeper;
        return webscope::RunFastCgiLoop([&keeper] {
            FreeFirebird_Location(); // the alias file is read for each request
            return std::make_unique<webscope::TWebModule1>(&keeper);
        });
    }
    // Some web servers pass a query string as arguments: a CGI run reads none.
    bool runsAsCgi = std::getenv("GATEWAY_INTERFACE") != nullptr;
    if (!runsAsCgi && ktSuite::AnswerVersion(argc, argv, "webscope"))
        return 0;
    if (!ServedLoginReadable())
        return 1;
    ktSetCommandLine(runsAsCgi ? 1 : argc, argv);
    return webscope::RunCGIRequest([] { return std::make_unique<webscope::TWebModule1>(); },
                                   {std::cin, std::cout, webscope::ProcessEnvironment(), ReleaseStandardOutput});
}
