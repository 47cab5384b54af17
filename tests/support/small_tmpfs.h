#pragma once
// A small tmpfs for tests of full and read-only file systems (needs root).

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

// A small file system of its own (64 KiB unless told) mounted at dir for the
// life of the object; saving into it crosses devices, filling it or making it
// read-only gives real write errors.
class SmallTmpfs {
public:
    explicit SmallTmpfs(std::string dir, const std::string& size = "64k") : Dir_(std::move(dir))
    {
        std::filesystem::create_directory(Dir_);
        if (::mount("tmpfs", Dir_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            Why_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
        else
            Mounted_ = true;
    }
    ~SmallTmpfs()
    {
        if (Mounted_)
            ::umount2(Dir_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return Mounted_; }
    const std::string& Why() const { return Why_; }
    std::string file(const std::string& name) const { return Dir_ + "/" + name; }
    bool MakeReadOnly() { return ::mount(nullptr, Dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    std::vector<std::string> Contents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static dev_t DeviceOf(const std::string& path)
    {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_dev;
    }

private:
    std::string Dir_;
    bool Mounted_ = false;
    std::string Why_;
};
