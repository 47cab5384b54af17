#pragma once
// An exclusive lock on a file that several programs read, change and write
// back: an flock on a lock file beside it (".NAME.lock"), or, where its
// folder cannot hold one, on a lock file in the user's runtime folder named
// after the file's path. Held from construction to destruction; a second
// lock on the same file, in this process or another, waits until it ends.

#include <string>

class TktFileLock {
public:
    // Waits for the lock; throws std::runtime_error naming the file when no
    // lock file can be opened.
    explicit TktFileLock(const std::string& file);
    ~TktFileLock();
    TktFileLock(const TktFileLock&) = delete;
    TktFileLock& operator=(const TktFileLock&) = delete;

    // The lock file in use.
    const std::string& LockFile() const { return FLockFile; }

private:
    int FHandle = -1;
    std::string FLockFile;
};

// The lock file beside `file`, and the one in the runtime folder used when
// that one cannot be created.
std::string ktLockFileBeside(const std::string& file);
std::string ktLockFileInRuntimeFolder(const std::string& file);
