// The CGI gateway, run as a process with a small echo module.

#include "cgi_request.h"

#include <gtest/gtest.h>

using namespace webscope_test;

namespace {

const std::string kEcho = SUITE_BIN_DIR "/cgi_echo";

// The fields go on the program's command line, which makes it print one "name=[value]" line for
// each, in that order. Only the content is returned, and a nonzero exit code fails the calling
// test.
std::string echo(CgiRequest request, std::vector<std::string> fields)
{
    request.args = std::move(fields);
    testsupport::ProcessResult r = runCgi(kEcho, request);
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    return contentOf(r.out);
}

TEST(WebscopeGateway, WritesHeaderLinesThenTheContent)
{
    testsupport::ProcessResult r = runCgi(kEcho, {});
    // The length counts the bytes of the three lines: 8 for calls, 11 for method and 8 for path
    // make 27.
    EXPECT_EQ(r.out, "Status: 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 27\r\n\r\n"
                     "calls=1\nmethod=GET\npath=/z\n");
}

TEST(WebscopeGateway, ContentThatIsNotUtf8IsSentAsWindows1252InUtf8)
{
    // %FC alone is not valid UTF-8 and is taken as Windows-1252, becoming the two bytes C3 BC. The
    // euro sign, already valid UTF-8 as E2 82 AC, comes through unchanged, so one stray byte does
    // not cause the rest to be converted again. The 47 bytes count the converted text.
    testsupport::ProcessResult r = runCgi(kEcho, {.method = "POST", .body = "name=M%FCller+%E2%82%AC", .args = {"name"}});
    EXPECT_EQ(r.out, "Status: 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 47\r\n\r\n"
                     "calls=1\nmethod=POST\npath=/z\nname=[M\xC3\xBCller \xE2\x82\xAC]\n");
}

TEST(WebscopeGateway, WithoutServerProtocolWritesTheContentAlone)
{
    // The first case removes the variable that runCgi sets by default, the second leaves it there
    // but empty; both must count as missing.
    for (std::optional<std::string> protocol : {std::optional<std::string>(), std::optional<std::string>("")}) {
        testsupport::ProcessResult r = runCgi(kEcho, {.env = {{"SERVER_PROTOCOL", protocol}}});
        EXPECT_EQ(r.out, "calls=1\nmethod=GET\npath=/z\n");
    }
}

TEST(WebscopeGateway, RecognisesTheMethodInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"post", "POST"}, {"Get", "GET"}, {"HEAD", "HEAD"}, {"pUt", "PUT"}, {"DELETE", "unknown"}, {"", "unknown"}};
    for (auto [given, seen] : cases) {
        // The body is sent with each method, GET and unknown ones included, and the field must be
        // decoded all the same.
        std::string content = echo({.method = given, .body = "a=1"}, {"a"});
        EXPECT_NE(content.find(std::string("method=") + seen + "\n"), std::string::npos) << given;
        EXPECT_NE(content.find("a=[1]"), std::string::npos) << given;
    }
}

TEST(WebscopeGateway, AnyPathReachesTheActionOnce)
{
    for (const char* path : {"/z", "/other/page", ""}) {
        // The module registers its action for "/z" as the default one, so other paths reach it
        // too, and calls=1 shows that it ran once.
        std::string content = echo({.env = {{"PATH_INFO", path}}}, {});
        EXPECT_EQ(content, std::string("calls=1\nmethod=GET\npath=") + path + "\n");
    }
}

TEST(WebscopeGateway, DecodesFormFields)
{
    // A doubled percent sign stands for one, a plus for a blank, and hex digits count in either
    // case. An encoded & or = belongs to the value and splits nothing, as in "a&b=c".
    std::string content = echo({.method = "post", .body = "pct=100%%+and+%25&amp=a%26b%3Dc&hex=%41%4a%4A&plus=a+b++"},
                               {"pct", "amp", "hex", "plus"});
    EXPECT_EQ(content, "calls=1\nmethod=POST\npath=/z\n"
                       "pct=[100% and %]\namp=[a&b=c]\nhex=[AJJ]\nplus=[a b  ]\n");
}

TEST(WebscopeGateway, SplitsFieldsAtAmpersandsAndLineEnds)
{
    // Names match in any case, the first of two equal names wins ("a=1" over "a=second"), and only
    // the first = divides name from value. A field without a name is found under the empty one,
    // and an absent field reads as empty.
    std::string content = echo({.method = "POST", .body = "a=1\r\nB=2\n&&c=3\rnoname&a=second&=x&d=&e=x=y"},
                               {"A", "b", "c", "noname", "d", "e", "missing", ""});
    EXPECT_EQ(content, "calls=1\nmethod=POST\npath=/z\n"
                       "A=[1]\nb=[2]\nc=[3]\nnoname=[]\nd=[]\ne=[x=y]\nmissing=[]\n=[x]\n");
}

TEST(WebscopeGateway, TakesExactlyTheContentLength)
{
    // The body has 15 bytes. A length of 5 leaves "a=123" of it, and 50 reads what there is up to
    // the end of input.
    struct Case {
        const char* httpLength;
        const char* length;
        const char* expected;
    } cases[] = {
        {nullptr, "5", "a=[123]"},  // the rest of the body is not read
        {"4", "9", "a=[12]"},      // HTTP_CONTENT_LENGTH first
        {"", "6", "a=[1234]"},     // an empty one does not count
        {nullptr, "x5", "a=[]"},   // not a number: no body
        {nullptr, "0", "a=[]"},
        {nullptr, "-3", "a=[]"},
        {nullptr, "50", "a=[123456789]"},  // fewer bytes than announced
    };
    for (const Case& c : cases) {
        CgiRequest request{.method = "POST", .body = "a=123456789&b=2"};
        request.env["CONTENT_LENGTH"] = c.length;
        // A null pointer leaves the variable unset, which is a different case from setting it to
        // an empty text.
        if (c.httpLength)
            request.env["HTTP_CONTENT_LENGTH"] = c.httpLength;
        std::string content = echo(request, {"a"});
        EXPECT_NE(content.find(std::string("\n") + c.expected + "\n"), std::string::npos)
            << c.length << ": " << content;
    }
}

// A body over the limit is answered 413 before the module runs; one at the
// limit is read.
TEST(WebscopeGateway, ABodyOverTheLimitIsAnswered413)
{
    // Two bytes for "a=" and the rest in x make exactly 1,048,576 bytes, the largest body
    // accepted.
    const std::string atLimit = "a=" + std::string(1024 * 1024 - 2, 'x');
    struct Case {
        std::string body;
        std::optional<std::string> length; // the announced length; none: the body's own
        bool refused;
    } cases[] = {
        {atLimit, std::nullopt, false},
        {atLimit + "x", std::nullopt, true},
        {"a=1", "100000000000000", true}, // an absurd length is refused, not waited for
    };
    for (const Case& c : cases) {
        CgiRequest request{.method = "POST", .body = c.body, .args = {"a"}};
        if (c.length)
            request.env["CONTENT_LENGTH"] = c.length;
        testsupport::ProcessResult r = runCgi(kEcho, request);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.refused ? "Status: 413 Content Too Large\r\n" : "Status: 200 OK\r\n", 0), 0u)
            << r.out.substr(0, 200);
        // The module's output starts with "calls=", so its absence shows that the action did not
        // run.
        EXPECT_EQ(r.out.find("calls=") == std::string::npos, c.refused);
        EXPECT_LT(r.out.size(), 1024u + (c.refused ? 0 : c.body.size()));
    }
}

TEST(WebscopeGateway, ReadsABodyLargerThanOnePiece)
{
    // The value is larger than the usual 64 KiB of a Linux pipe, so it cannot arrive in one read.
    // Field b behind it shows that the end of the body arrived too.
    const std::string value(200000, 'x');
    CgiRequest request{.method = "POST", .body = "a=" + value + "&b=2"};
    std::string content = echo(request, {"a", "b"});
    EXPECT_NE(content.find("\na=[" + value + "]\n"), std::string::npos);
    EXPECT_NE(content.find("\nb=[2]\n"), std::string::npos);
}

TEST(WebscopeGateway, MalformedPercentGivesTheErrorAnswer)
{
    // The three ways to go wrong: digits that are not hexadecimal, only one digit, and nothing
    // after the percent sign.
    for (const char* body : {"a=1%zz", "a=%4", "a=100%"}) {
        testsupport::ProcessResult r = runCgi(kEcho, {.method = "POST", .body = body, .args = {"a"}});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("Status: 500 Invalid URL encoded character", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exception: EWebRequestError<br>"), std::string::npos) << r.out;
    }
}

TEST(WebscopeGateway, ErrorAnswerKeepsTheMessageOutOfTheHeadersAndEscapesIt)
{
    // The echo module throws the decoded value as its message, which here holds line breaks and
    // markup.
    testsupport::ProcessResult r =
        runCgi(kEcho, {.method = "POST", .body = "raise=bad%0D%0ALocation:+x%0A<script>alert(1)</script>"});
    EXPECT_NE(r.exitCode, 0);
    std::string content = contentOf(r.out);
    std::string headers = r.out.substr(0, r.out.size() - content.size());
    // In the status line each CR and each LF becomes a blank, hence two after "bad" and one after
    // "x", so the message cannot start a header of its own. The content below keeps the line
    // breaks but escapes the angle brackets.
    EXPECT_EQ(headers, "Status: 500 bad  Location: x <script>alert(1)</script>\r\n"
                       "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(content.size()) +
                       "\r\n\r\n");
    EXPECT_NE(content.find("<title>Internal Server Error 500</title>"), std::string::npos);
    EXPECT_NE(content.find("<h1>Internal Server Error 500</h1>"), std::string::npos);
    EXPECT_NE(content.find("Exception: runtime_error<br>"), std::string::npos);
    EXPECT_NE(content.find("Message: bad\r\nLocation: x\n&lt;script&gt;alert(1)&lt;/script&gt;<br>"),
              std::string::npos) << content;
    EXPECT_EQ(content.find("<script>"), std::string::npos);
}

} // namespace
