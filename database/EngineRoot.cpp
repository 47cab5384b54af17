#include "EngineRoot.h"

#include "ktSuite.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace fbclient {

const char* const kPackageEngineRoot = FIREBIRD_PACKAGE_ROOT;

namespace {

const char* const kConfigName = "firebird.conf";
const char* const kRootPrefix = "engine-root-";
// Held with a shared lock by each process running on the root.
const char* const kLeaseName = ".in-use";
// Folders whose modules the engine refuses through a symbolic link: a real
// folder with the package's files placed in it.
const char* const kModuleFolders[] = {"intl"};
// Roots of another layout carry another number in their names.
const char* const kLayoutVersion = "2";
// How often a root removed while it was being taken is made anew.
const int kHoldAttempts = 3;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// FNV-1a, 64 bits, as sixteen hex digits.
std::string Hash(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

std::vector<std::string> EntryNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsModuleFolder(const std::string& name)
{
    return std::find(std::begin(kModuleFolders), std::end(kModuleFolders), name) != std::end(kModuleFolders);
}

// Each entry's name, link target, size, time of modification and inode; the
// entries of module folders too, whose files the root holds copies of. Not
// the status change time: placing a file in a root by a hard link changes it.
void SignFolder(std::ostringstream& signature, const std::string& folder, const std::string& prefix)
{
    for (const std::string& name : EntryNames(folder)) {
        std::string path = folder + "/" + name;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            continue;
        std::error_code error;
        std::string target = fs::is_symlink(path, error) ? fs::read_symlink(path, error).string() : "";
        signature << prefix << name << '|' << target << '|' << info.st_size << '|' << info.st_mtim.tv_sec << '.'
                  << info.st_mtim.tv_nsec << '|' << info.st_dev << '.' << info.st_ino << '\n';
        if (prefix.empty() && IsModuleFolder(name) && S_ISDIR(info.st_mode))
            SignFolder(signature, path, name + "/");
    }
}

// What identifies the package's files. Empty when the package root cannot be read.
std::string PackageSignature(const std::string& packageRoot, const std::string& mode)
{
    if (EntryNames(packageRoot).empty())
        return {};
    std::ostringstream signature;
    signature << kLayoutVersion << '|' << mode << '|' << packageRoot << '\n';
    SignFolder(signature, packageRoot, "");
    return signature.str();
}

bool IsModeLine(const std::string& line)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    size_t end = line.find_first_of(" \t=", start);
    return Lower(line.substr(start, end - start)) == "servermode" &&
           line.find('=', start) != std::string::npos;
}

// The package's firebird.conf with its ServerMode lines replaced by `mode`.
bool WriteConfig(const std::string& packageRoot, const std::string& mode, const std::string& file)
{
    std::ifstream in(packageRoot + "/" + kConfigName);
    std::ofstream out(file);
    if (!in || !out)
        return false;
    std::string line;
    while (std::getline(in, line))
        if (!IsModeLine(line))
            out << line << '\n';
    out << "\n# Set by " << ktSuite::Name << ": the mode its programs run the engine in.\n"
        << "ServerMode = " << mode << '\n';
    return static_cast<bool>(out.flush());
}

// A file of the package in the root: a hard link where the file system
// allows one, else a copy; either way the same bytes.
bool PlaceFile(const std::string& source, const std::string& target)
{
    if (link(source.c_str(), target.c_str()) != 0) {
        std::error_code error;
        if (!fs::copy_file(source, target, error))
            return false;
    }
    std::error_code sourceError, targetError;
    return fs::file_size(source, sourceError) == fs::file_size(target, targetError) && !sourceError && !targetError;
}

// A real folder: the package's regular files placed in it, other entries linked.
bool FillModuleFolder(const std::string& folder, const std::string& source)
{
    if (mkdir(folder.c_str(), 0755) != 0)
        return false;
    for (const std::string& name : EntryNames(source)) {
        std::string from = source + "/" + name;
        std::string to = folder + "/" + name;
        struct stat info {};
        if (lstat(from.c_str(), &info) != 0)
            return false;
        bool placed = S_ISREG(info.st_mode) ? PlaceFile(from, to) : symlink(from.c_str(), to.c_str()) == 0;
        if (!placed)
            return false;
    }
    return true;
}

bool FillRoot(const std::string& folder, const std::string& packageRoot, const std::string& mode)
{
    for (const std::string& name : EntryNames(packageRoot)) {
        if (name == kConfigName)
            continue;
        std::string target = packageRoot + "/" + name;
        std::error_code error;
        bool placed = IsModuleFolder(name) && fs::is_directory(target, error)
                          ? FillModuleFolder(folder + "/" + name, target)
                          : symlink(target.c_str(), (folder + "/" + name).c_str()) == 0;
        if (!placed)
            return false;
    }
    std::ofstream lease(folder + "/" + kLeaseName);
    return lease && WriteConfig(packageRoot, mode, folder + "/" + kConfigName);
}

// The open lease file of `root`, shared-locked; -1 when the root has none or
// was removed meanwhile.
int TakeLease(const std::string& root)
{
    int handle = open((root + "/" + kLeaseName).c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return -1;
    struct stat info {};
    // A remover unlinks the lease before it lets go of its exclusive lock.
    if (flock(handle, LOCK_SH) != 0 || fstat(handle, &info) != 0 || info.st_nlink == 0) {
        close(handle);
        return -1;
    }
    return handle;
}

// Removes `root` when no process holds it; a root without a lease file was
// not made by this code and stays.
void RemoveUnheld(const std::string& root)
{
    std::string lease = root + "/" + kLeaseName;
    int handle = open(lease.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return;
    if (flock(handle, LOCK_EX | LOCK_NB) == 0) {
        unlink(lease.c_str());
        std::error_code error;
        fs::remove_all(root, error); // links and copies only: never the package's files
    }
    close(handle);
}

// Removes the roots of `mode` other than `keep`, made for older package files.
void RemoveStaleRoots(const std::string& parent, const std::string& mode, const std::string& keep)
{
    std::string prefix = kRootPrefix + Lower(mode) + "-";
    for (const std::string& name : EntryNames(parent))
        if (name != keep && name.compare(0, prefix.size(), prefix) == 0)
            RemoveUnheld(parent + "/" + name);
}

// Makes the root at `root`: built under a private name and renamed into
// place, so that processes starting together see either no root or a
// complete one. Returns its lease, or -1.
int MakeRoot(const std::string& parent, const std::string& root, const std::string& packageRoot,
             const std::string& mode)
{
    std::error_code error;
    fs::create_directories(parent, error);
    std::string draft = parent + "/.draft-XXXXXX";
    if (!mkdtemp(draft.data()))
        return -1;
    int lease = -1;
    if (FillRoot(draft, packageRoot, mode) && chmod(draft.c_str(), 0755) == 0) {
        lease = TakeLease(draft);
        if (lease >= 0 && rename(draft.c_str(), root.c_str()) != 0) {
            close(lease); // another process made it first
            lease = TakeLease(root);
        }
    }
    fs::remove_all(draft, error);
    return lease;
}

} // namespace

TEngineRoot::~TEngineRoot()
{
    if (FLease >= 0)
        close(FLease);
}

TEngineRoot::TEngineRoot(TEngineRoot&& other) noexcept
    : FPath(std::exchange(other.FPath, {})), FLease(std::exchange(other.FLease, -1))
{
}

TEngineRoot& TEngineRoot::operator=(TEngineRoot&& other) noexcept
{
    if (this != &other) {
        if (FLease >= 0)
            close(FLease);
        FPath = std::exchange(other.FPath, {});
        FLease = std::exchange(other.FLease, -1);
    }
    return *this;
}

TEngineRoot EngineRoot(const std::string& parent, const std::string& mode, const std::string& packageRoot)
{
    std::string signature = PackageSignature(packageRoot, mode);
    if (signature.empty())
        return {};
    std::string name = kRootPrefix + Lower(mode) + "-" + Hash(signature);
    std::string root = parent + "/" + name;
    for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
        std::error_code error;
        int lease = fs::is_directory(root, error) ? TakeLease(root) : MakeRoot(parent, root, packageRoot, mode);
        if (lease >= 0) {
            RemoveStaleRoots(parent, mode, name);
            return TEngineRoot(root, lease);
        }
    }
    return {};
}

std::string PrepareEngineRoot(const std::string& privateLockFolder)
{
    if (std::getenv("FIREBIRD"))
        return {};
    static TEngineRoot held;
    if (privateLockFolder.empty()) {
        held = EngineRoot(ktSuite::CacheFolder(), "Classic");
    } else {
        // Without the common lock folder the engine must not share: its own
        // root keeps it exclusive whatever mode the package's file names.
        held = EngineRoot(ktSuite::CacheFolder(), "Super");
        if (held.Empty())
            held = EngineRoot(privateLockFolder, "Super");
    }
    if (!held.Empty())
        setenv("FIREBIRD", held.Path().c_str(), 0);
    return held.Path();
}

} // namespace fbclient
