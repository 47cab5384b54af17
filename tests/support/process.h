#pragma once
// Runs a program as a child process: arguments, environment, standard input;
// collects standard output, standard error and the exit status.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;      // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::string input;                                  // written to standard input, then closed
    std::map<std::string, std::optional<std::string>> env; // set (value) or remove (nullopt) on top of ours
    std::string workingDirectory;                       // empty: ours
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// A TCP port on 127.0.0.1 that nobody listens on at the moment of asking.
int freeLocalPort();

} // namespace testsupport
