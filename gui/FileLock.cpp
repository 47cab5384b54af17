/*
 * Takes an flock lock without waiting and ties it to one open descriptor, so closing that in the
 * destructor releases it; the lock file itself stays on disk.
 */
#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace gui {

std::unique_ptr<TFileLock> TFileLock::Take(const std::string& path, int operation)
{
    // Without O_CLOEXEC, a program started from this process would inherit the descriptor and
    // could hold the lock past the destructor.
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0)
        return nullptr;
    int locked;
    while ((locked = ::flock(handle, operation)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        ::close(handle);
        return nullptr;
    }
    return std::unique_ptr<TFileLock>(new TFileLock(handle));
}

std::unique_ptr<TFileLock> TFileLock::TryLock(const std::string& path)
{
    return Take(path, LOCK_EX | LOCK_NB);
}

TFileLock::~TFileLock()
{
    ::close(FHandle);
}

} // namespace gui
