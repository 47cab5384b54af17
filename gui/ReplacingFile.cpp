/*
 * Writes a file under a temporary name and renames it into place at the end, so that readers see
 * either the old content or the whole new one. Calls go in the order construct, Write as often as
 * needed, Commit once. FHandle and FTemporary record what is still to be cleaned up, and the
 * destructor acts on them.
 */
#include "ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>
#include <stdexcept>

namespace gui {

namespace {

// The mode a new file gets: the target's when it exists, else what the
// process's umask lets through.
mode_t NewFileMode(const std::string& target)
{
    struct stat existing {};
    // st_mode also holds the file type; the mask keeps the permission bits with setuid, setgid and
    // sticky.
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The umask() call can only read the mask by changing it, which other threads would notice. A
    // line "Umask: 0022" is read as octal and gives 0666 & ~0022 = 0644.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

} // namespace

TReplacingFile::TReplacingFile(std::string target, std::optional<mode_t> mode) : FTarget(std::move(target)), FTemporary(FTarget + ".XXXXXX")
{
    // The temporary file lies in the target's directory because rename() cannot cross file
    // systems. mkstemp puts the real name into FTemporary.
    FHandle = ::mkstemp(FTemporary.data());
    if (FHandle < 0) {
        const int error = errno;
        FTemporary.clear();
        Fail(error);
    }
    ::fchmod(FHandle, mode ? *mode : NewFileMode(FTarget));
}

TReplacingFile::~TReplacingFile()
{
    if (FHandle >= 0)
        ::close(FHandle);
    if (!FTemporary.empty())
        ::unlink(FTemporary.c_str());
}

void TReplacingFile::Write(const std::string& text)
{
    // write() may take only part of the text, so the loop goes on from the first byte not yet
    // written.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(FHandle, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(errno);
        written += static_cast<std::size_t>(n);
    }
}

void TReplacingFile::Commit()
{
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(FHandle) != 0)
        Fail(errno);
    // Gives up the handle before closing, so that the destructor does not close it again if
    // close() reports an error.
    const int handle = std::exchange(FHandle, -1);
    if (::close(handle) != 0)
        Fail(errno);
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
        Fail(errno);
    // The temporary name no longer exists; clearing it tells the destructor that there is nothing
    // to remove.
    FTemporary.clear();
}

void TReplacingFile::Fail(int error) const
{
    throw std::runtime_error("Cannot write " + FTarget + ": " + std::strerror(error));
}

} // namespace gui
