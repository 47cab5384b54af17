#pragma once
// An exclusive lock on a lock file (created when missing, mode 600), held
// while the object lives. The system lets it go when the process ends, even
// by a crash or SIGKILL, so a lock is never left behind. Two objects of one
// process exclude each other too.

#include <memory>
#include <string>

namespace gui {

class TFileLock {
public:
    // The lock at once, or nothing when another holds it (or the file cannot be made).
    static std::unique_ptr<TFileLock> TryLock(const std::string& path);

    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    explicit TFileLock(int handle) : FHandle(handle) {}
    static std::unique_ptr<TFileLock> Take(const std::string& path, int operation);

    int FHandle;
};

} // namespace gui
