// The lock that several programs take before changing a shared file.
#include <gtest/gtest.h>

#include "ktFileLock.h"
#include "test_database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Whether another open of the lock file could take the lock now.
bool Free(const std::string& lockFile)
{
    const int handle = ::open(lockFile.c_str(), O_RDWR);
    if (handle < 0)
        return false;
    const bool free = ::flock(handle, LOCK_EX | LOCK_NB) == 0;
    ::close(handle);
    return free;
}

TEST(FileLock, HeldBesideTheFileUntilItEnds)
{
    testsupport::TempFolder folder;
    const std::string file = folder.file("Firebird_Aliases.ini");
    std::string lockFile;
    {
        TktFileLock lock(file);
        lockFile = lock.LockFile();
        EXPECT_EQ(lockFile, folder.file(".Firebird_Aliases.ini.lock"));
        EXPECT_FALSE(Free(lockFile));
    }
    EXPECT_TRUE(Free(lockFile));
    EXPECT_FALSE(std::filesystem::exists(file)); // the file itself is not touched
}

TEST(FileLock, AFolderThatCannotHoldOneUsesTheRuntimeFolderKeyedByThePath)
{
    testsupport::TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    {
        TktFileLock first("/proc/self/settings.ini");
        EXPECT_EQ(first.LockFile(), ktLockFileInRuntimeFolder("/proc/self/settings.ini"));
        EXPECT_EQ(first.LockFile().rfind(runtime.path() + "/", 0), 0u) << first.LockFile();
        EXPECT_FALSE(Free(first.LockFile()));
        EXPECT_NE(ktLockFileInRuntimeFolder("/proc/self/settings.ini"), ktLockFileInRuntimeFolder("/proc/settings.ini"));
    }
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
