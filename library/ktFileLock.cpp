/*
 * Serialises access to a file through flock on a separate lock file, whose name is derived from
 * the absolute, normalised path so that "x.ini" and "./x.ini" meet at the same lock. The
 * constructor tries the file's own folder first, then the runtime folder, and blocks until the
 * lock is granted. The open handle is the lock, and the destructor gives it up.
 */
#include "ktFileLock.h"

#include "ktSuite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace {

std::string AbsolutePath(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute.lexically_normal().string();
}

// $XDG_RUNTIME_DIR/<suite>, else a folder of this user's own under /tmp.
std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/" + ktSuite::Name;
    return "/tmp/" + std::string(ktSuite::Name) + "-" + std::to_string(::getuid());
}

// FNV-1a: the same name for the same path in every program of the suite.
std::string PathKey(const std::string& path)
{
    // Unsigned arithmetic wraps modulo 2^64, and the result prints as 16 hex digits plus the
    // terminator, hence the 17 characters below.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path)
        hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

int OpenLockFile(const std::string& path)
{
    int handle;
    do
        handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    while (handle < 0 && errno == EINTR);
    return handle;
}

} // namespace

std::string ktLockFileBeside(const std::string& file)
{
    const std::filesystem::path path(AbsolutePath(file));
    return (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
}

std::string ktLockFileInRuntimeFolder(const std::string& file)
{
    const std::string path = AbsolutePath(file);
    const std::string name = std::filesystem::path(path).filename().string();
    // The key separates files of the same name in different folders, since all of them share this
    // one folder.
    return RuntimeFolder() + "/" + name + "-" + PathKey(path) + ".lock";
}

TktFileLock::TktFileLock(const std::string& file) : FLockFile(ktLockFileBeside(file))
{
    FHandle = OpenLockFile(FLockFile);
    if (FHandle < 0) {
        // Saved now because mkdir and the second open overwrite errno, and the message reports
        // both failures.
        const int besideError = errno;
        FLockFile = ktLockFileInRuntimeFolder(file);
        ::mkdir(std::filesystem::path(FLockFile).parent_path().c_str(), 0700); // an existing one is fine
        FHandle = OpenLockFile(FLockFile);
        if (FHandle < 0)
            throw std::runtime_error("Cannot lock " + file + ": " + std::strerror(besideError) + ", and " +
                                     FLockFile + ": " + std::strerror(errno));
    }
    // A signal can interrupt the wait, which then simply starts again.
    while (::flock(FHandle, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        // The destructor does not run when a constructor throws, so the handle is closed here,
        // after errno is saved from being changed by close.
        const int error = errno;
        ::close(FHandle);
        throw std::runtime_error("Cannot lock " + file + ": " + std::strerror(error));
    }
}

TktFileLock::~TktFileLock()
{
    ::close(FHandle); // closing releases the lock
}
