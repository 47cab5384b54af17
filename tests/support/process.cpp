/*
 * Starts a child with its standard streams on three pipes and hands back what it wrote and how it
 * ended. runProcess prepares the argument and environment arrays, forks, lets the child redirect
 * and exec, then pumps the pipes in the parent and reaps the child only after they are closed.
 * Failures of pipe, fork or poll throw, while a failed start of the program shows only as an exit
 * code. freeLocalPort stands apart and asks the kernel for a port number.
 */
#include "process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {
namespace {

// Owns both ends of a pipe; -1 marks an end as closed, so closing twice is harmless and the
// destructor closes just what is left.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe()
    {
        // Close-on-exec drops the child's spare copies at exec. Otherwise it would hold a write
        // end of its own standard input and never see end of input.
        if (pipe2(fd, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    ~Pipe() { closeRead(); closeWrite(); }
    void closeRead() { if (fd[0] >= 0) ::close(fd[0]); fd[0] = -1; }
    void closeWrite() { if (fd[1] >= 0) ::close(fd[1]); fd[1] = -1; }
};

std::vector<std::string> childEnvironment(const ProcessOptions& options)
{
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        // Splits at the first "=", so "A=b=c" gives A the value "b=c"; an entry without "=" is
        // dropped.
        if (eq != std::string::npos)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : options.env) {
        if (value)
            vars[name] = *value;
        else
            vars.erase(name);
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : vars)
        result.push_back(name + "=" + value);
    return result;
}

// The result points into the strings, which must stay alive and unchanged while it is used; the
// closing null marks the end for execvpe.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Feeds standard input and drains both outputs without blocking on any one of them.
void pump(Pipe& in, Pipe& out, Pipe& err, const std::string& input, ProcessResult& result)
{
    size_t written = 0;
    // With nothing to send, closing at once lets a child that reads its input see the end.
    if (input.empty())
        in.closeWrite();
    char buffer[65536];
    while (out.fd[0] >= 0 || err.fd[0] >= 0 || in.fd[1] >= 0) {
        // poll skips negative descriptors and reports no events for them, so closed pipes can keep
        // their slots.
        pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Pipe& p = i == 0 ? out : err;
            ssize_t n = read(p.fd[0], buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? result.out : result.err).append(buffer, size_t(n));
            else
                p.closeRead();
        }
        if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
            ssize_t n = write(in.fd[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += size_t(n);
            // A failed write, as when the child has closed its input, ends the feeding but not the
            // reading of its outputs.
            if (n <= 0 || written == input.size())
                in.closeWrite();
        }
    }
}

} // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options)
{
    Pipe in, out, err;
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    auto argv = pointers(argStrings);
    auto envStrings = childEnvironment(options);
    auto envp = pointers(envStrings);

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        dup2(in.fd[0], 0);
        dup2(out.fd[1], 1);
        dup2(err.fd[1], 2);
        // 126 reports a folder that could not be entered and 127 a program that could not be
        // started. _exit leaves without running the parent's exit handlers or flushing its copied
        // buffers.
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
            _exit(126);
        execvpe(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent must give up the child's ends: while it held a write end itself, its reads would
    // never reach end of file.
    in.closeRead();
    out.closeWrite();
    err.closeWrite();
    // Makes a write to a closed pipe return an error instead of killing this process; the setting
    // stays in force after the return.
    signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    pump(in, out, err, options.input, result);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

int freeLocalPort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0, so bind picks a free one, which getsockname then reads back. Nothing
    // reserves it after the close.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

} // namespace testsupport
