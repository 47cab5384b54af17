#pragma once
// A small tmpfs mounted on a new temporary folder (root only), for tests of
// what a program does when its disk fills up; unmounted with the object.

#include <string>

namespace testsupport {

class SmallTmpfs {
public:
    explicit SmallTmpfs(int kilobytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    // False when the mount was refused (not root): the test skips.
    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool mounted_ = false;
};

} // namespace testsupport
