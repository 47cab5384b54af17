#pragma once
// Headless Chromium driven through the DevTools protocol over a pipe: one
// page that navigates and evaluates JavaScript. Every wait has a deadline.

#include <chrono>
#include <string>

#include <sys/types.h>

namespace webscope_test {

class HeadlessBrowser {
public:
    HeadlessBrowser();
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Opens url and waits until the page has loaded.
    void Navigate(const std::string& url);
    // Evaluates expression in the page; the result as text.
    std::string Evaluate(const std::string& expression);
    // Runs script, which must make the page navigate, and waits for the new page.
    void RunAndWaitForNewPage(const std::string& script);

private:
    std::string Command(const std::string& method, const std::string& params, bool inPage = true);
    std::string ReadMessage(std::chrono::steady_clock::time_point deadline);
    void WaitUntil(const std::string& condition);

    pid_t FPid = -1;
    int FToBrowser = -1;
    int FFromBrowser = -1;
    int FNextId = 0;
    std::string FPending;
    std::string FSessionId;
    std::string FProfile;
};

// The JSON string literal of text.
std::string JsonString(const std::string& text);

} // namespace webscope_test
