#pragma once
// Runs a CGI program as a web server would: environment variables, a body on
// standard input, the response read from standard output.

#include "process.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace webscope_test {

struct CgiRequest {
    std::string method = "GET";
    std::string body{};                     // CONTENT_LENGTH is its size unless env says otherwise
    std::map<std::string, std::optional<std::string>> env{}; // on top of the CGI variables
    std::vector<std::string> args{};
};

inline testsupport::ProcessResult runCgi(const std::string& program, const CgiRequest& request)
{
    testsupport::ProcessOptions options;
    options.input = request.body;
    options.env = {{"REQUEST_METHOD", request.method},
                   {"SERVER_PROTOCOL", "HTTP/1.1"},
                   {"PATH_INFO", "/z"},
                   {"CONTENT_LENGTH", std::to_string(request.body.size())},
                   {"HTTP_CONTENT_LENGTH", std::nullopt}};
    for (const auto& [name, value] : request.env)
        options.env[name] = value;
    return testsupport::runProcess(program, request.args, options);
}

// The content after the header block (all of the output when there is none).
inline std::string contentOf(const std::string& output)
{
    auto end = output.find("\r\n\r\n");
    return end == std::string::npos ? output : output.substr(end + 4);
}

} // namespace webscope_test
