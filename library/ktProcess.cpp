/*
 * Answers what the argument list and program file are, preferring injected values over those read
 * from /proc. ktCommandLine and ktProgramPath ask the injected holders on each call, so a setter
 * takes effect at once; ktProgramPath falls back to the /proc link and then to the first argument,
 * and ktProgramFolder cuts its result after the last slash.
 */
#include "ktProcess.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Made on first use, so setters also work during static initialisation. An injected empty list
// differs from none: it is returned as it is.
std::optional<std::vector<std::string>>& InjectedCommandLine()
{
    static std::optional<std::vector<std::string>> args;
    return args;
}

std::string& InjectedProgramPath()
{
    static std::string path;
    return path;
}

std::vector<std::string> ProcessCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        // Each argument ends with a zero byte; an empty one gives an empty string and keeps its
        // place.
        args.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// The running program's file, read once: it does not move while it runs.
const std::string& ExecutablePath()
{
    static const std::string path = [] {
        std::error_code error;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string() : exe.string();
    }();
    return path;
}

} // namespace

void ktSetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    ktSetCommandLine(std::move(args));
}

void ktSetCommandLine(std::vector<std::string> args)
{
    InjectedCommandLine() = std::move(args);
}

void ktResetCommandLine()
{
    InjectedCommandLine().reset();
}

std::vector<std::string> ktCommandLine()
{
    const auto& injected = InjectedCommandLine();
    return injected ? *injected : ProcessCommandLine();
}

std::string ktProgramPath()
{
    if (!InjectedProgramPath().empty())
        return InjectedProgramPath();
    if (!ExecutablePath().empty())
        return ExecutablePath();
    std::error_code error;
    const std::vector<std::string> args = ktCommandLine();
    // A relative name such as "./app" is resolved against the current folder of this moment.
    return args.empty() ? std::string() : std::filesystem::absolute(args.front(), error).string();
}

void ktSetProgramPath(std::string path)
{
    InjectedProgramPath() = std::move(path);
}

std::string ktProgramFolder()
{
    const std::string path = ktProgramPath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
