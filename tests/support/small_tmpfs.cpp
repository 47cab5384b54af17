/*
 * Mounts a size-limited tmpfs on a folder of its own and undoes both at the end; failures don't
 * throw but leave mounted_ false.
 */
#include "small_tmpfs.h"

#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

SmallTmpfs::SmallTmpfs(int kilobytes)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-tmpfs-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs()
{
    // Detaching succeeds even while files there are open, and must come before the folder is
    // removed.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

} // namespace testsupport
