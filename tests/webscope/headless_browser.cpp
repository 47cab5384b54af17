/*
 * Drives a headless Chromium over two pipes with its DevTools protocol, in which each message is
 * JSON ended by a NUL byte. The constructor starts the browser, opens a page and attaches to it;
 * the session id it gets goes with every later command meant for the page. Navigation and waiting
 * are built on evaluating scripts, which goes through Command, and that reads messages until the
 * answer with its own number turns up. Answers are searched as text, not parsed. The command
 * counter and the buffer of unread bytes have no lock, so calls must come one at a time.
 */
#include "headless_browser.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace webscope_test {
namespace {

using Clock = std::chrono::steady_clock;
// Holds for each command and each wait on its own. WaitUntil looks at the clock only between
// tries, so a try that gets no answer can lengthen it.
constexpr auto kTimeout = std::chrono::seconds(60);

// Code points from 0x80 up take two to four bytes: 0xFC becomes C3 BC.
void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The JSON string that starts at text[pos] (just after its opening quote).
std::string JsonStringAt(const std::string& text, size_t pos)
{
    std::string out;
    while (pos < text.size() && text[pos] != '"') {
        char c = text[pos++];
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = text.at(pos++);
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
            unsigned code = std::stoul(text.substr(pos, 4), nullptr, 16);
            pos += 4;
            if (code >= 0xD800 && code < 0xDC00 && text.compare(pos, 2, "\\u") == 0) {
                unsigned low = std::stoul(text.substr(pos + 2, 4), nullptr, 16);
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                pos += 6;
            }
            AppendUtf8(out, code);
            break;
        }
        default: out += e;
        }
    }
    return out;
}

// Finds the first field of that name whose value is a string, with no blank after the colon;
// numbers and objects do not match.
std::string FieldOf(const std::string& message, const std::string& name)
{
    std::string key = "\"" + name + "\":\"";
    size_t at = message.find(key);
    if (at == std::string::npos)
        throw std::runtime_error("no " + name + " in " + message);
    return JsonStringAt(message, at + key.size());
}

} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    // Taken as unsigned, bytes of UTF-8 from 0x80 up are not below 0x20 and pass through
    // unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

HeadlessBrowser::HeadlessBrowser()
{
    // mkdtemp replaces the X characters in place, which gives each browser a profile folder of its
    // own.
    std::string pattern = (std::filesystem::temp_directory_path() / "webscope-chromium-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a browser profile folder");
    FProfile = pattern;

    int toBrowser[2], fromBrowser[2];
    if (pipe2(toBrowser, O_CLOEXEC) != 0 || pipe2(fromBrowser, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                     "--disable-quic", "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync",
                                     "--user-data-dir=" + FProfile, "--remote-debugging-pipe", "about:blank"};
    // These pointers lead into the strings of args, which must stay unchanged until execv.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    FPid = fork();
    if (FPid == 0) {
        // A process group of its own lets the destructor reach the browser's helpers through the
        // negative process number.
        setpgid(0, 0);
        // With --remote-debugging-pipe the browser reads from descriptor 3 and writes to 4. The
        // pipe ends may themselves have those numbers, so they are first copied to 10 or above,
        // where dup2 cannot overwrite them.
        int in = fcntl(toBrowser[0], F_DUPFD, 10);
        int out = fcntl(fromBrowser[1], F_DUPFD, 10);
        int null = open("/dev/null", O_RDWR);
        dup2(in, 3);
        dup2(out, 4);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // If this process kept the browser's ends open, reading would never report that the browser
    // had gone.
    close(toBrowser[0]);
    close(fromBrowser[1]);
    FToBrowser = toBrowser[1];
    FFromBrowser = fromBrowser[0];
    if (FPid < 0)
        throw std::runtime_error("fork failed");

    // These two commands go to the browser itself, as there is no session yet to address.
    std::string target = FieldOf(Command("Target.createTarget", "{\"url\":\"about:blank\"}", false), "targetId");
    FSessionId = FieldOf(Command("Target.attachToTarget",
                                 "{\"targetId\":" + JsonString(target) + ",\"flatten\":true}", false),
                         "sessionId");
}

HeadlessBrowser::~HeadlessBrowser()
{
    if (FPid > 0) {
        try {
            Command("Browser.close", "{}", false);
        } catch (const std::exception&) {
            // It is killed below.
        }
        auto deadline = Clock::now() + std::chrono::seconds(10);
        // A result of 0 means still running: the browser gets ten seconds to close before its
        // whole group is killed.
        while (waitpid(FPid, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(-FPid, SIGKILL);
                waitpid(FPid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(-FPid, SIGKILL); // helpers left in its group, if any
    }
    if (FToBrowser >= 0)
        close(FToBrowser);
    if (FFromBrowser >= 0)
        close(FFromBrowser);
    // With an error code the removal does not throw, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(FProfile, ignored);
}

std::string HeadlessBrowser::Command(const std::string& method, const std::string& params, bool inPage)
{
    int id = ++FNextId;
    std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params +
                          (inPage ? ",\"sessionId\":" + JsonString(FSessionId) : "") + "}";
    message += '\0';
    // A pipe may take only part of a message, so the rest is sent in further rounds; an
    // interrupted write is repeated.
    for (size_t sent = 0; sent < message.size();) {
        ssize_t n = write(FToBrowser, message.data() + sent, message.size() - sent);
        if (n < 0 && errno != EINTR)
            throw std::runtime_error("the browser is gone");
        sent += n > 0 ? size_t(n) : 0;
    }
    // The comma keeps number 1 from matching an answer to 12.
    std::string prefix = "{\"id\":" + std::to_string(id) + ",";
    auto deadline = Clock::now() + kTimeout;
    for (;;) {
        std::string reply = ReadMessage(deadline);
        if (reply.rfind(prefix, 0) != 0)
            continue; // an event or an older answer
        // Both tests are needed because the text of a good result may itself contain the error
        // pattern.
        if (reply.find("\"error\":{") != std::string::npos && reply.find("\"result\":") == std::string::npos)
            throw std::runtime_error(method + " failed: " + reply);
        return reply;
    }
}

std::string HeadlessBrowser::ReadMessage(Clock::time_point deadline)
{
    for (;;) {
        // One read may bring part of a message or several; what follows the first NUL stays in
        // FPending for the next call.
        size_t end = FPending.find('\0');
        if (end != std::string::npos) {
            std::string message = FPending.substr(0, end);
            FPending.erase(0, end + 1);
            return message;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            throw std::runtime_error("the browser did not answer in time");
        pollfd p{FFromBrowser, POLLIN, 0};
        // A timeout or a signal leads back to the top, where the deadline decides.
        if (poll(&p, 1, int(left)) <= 0)
            continue;
        char buffer[65536];
        ssize_t n = read(FFromBrowser, buffer, sizeof buffer);
        if (n == 0)
            throw std::runtime_error("the browser closed its pipe");
        if (n > 0)
            FPending.append(buffer, size_t(n));
    }
}

std::string HeadlessBrowser::Evaluate(const std::string& expression)
{
    // String() turns each result into text, the only kind of value FieldOf can find. It also means
    // the argument must be an expression, not a statement.
    std::string reply = Command("Runtime.evaluate",
                                "{\"expression\":" + JsonString("String(" + expression + ")") +
                                    ",\"returnByValue\":true}");
    if (reply.find("\"exceptionDetails\"") != std::string::npos)
        throw std::runtime_error("script failed: " + reply);
    return FieldOf(reply, "value");
}

void HeadlessBrowser::WaitUntil(const std::string& condition)
{
    auto deadline = Clock::now() + kTimeout;
    while (Clock::now() < deadline) {
        try {
            if (Evaluate(condition) == "true")
                return;
        } catch (const std::runtime_error&) {
            // The page is between documents.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the page did not reach: " + condition);
}

void HeadlessBrowser::RunAndWaitForNewPage(const std::string& script)
{
    // The mark is lost with the old document's window, so the old page, already complete, cannot
    // pass for the new one.
    Evaluate("(window.__oldPage = true, 0)");
    Evaluate("(() => { " + script + " ; return 0; })()");
    WaitUntil("!window.__oldPage && document.readyState === 'complete'");
}

void HeadlessBrowser::Navigate(const std::string& url)
{
    // An address that differs only in its fragment loads no new document, so the wait would end in
    // the timeout.
    RunAndWaitForNewPage("location.href = " + JsonString(url));
}

} // namespace webscope_test
