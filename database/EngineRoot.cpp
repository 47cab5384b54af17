#include "EngineRoot.h"

#include "ktSuite.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace fbclient {

const char* const kPackageEngineRoot = FIREBIRD_PACKAGE_ROOT;

namespace {

const char* const kConfigName = "firebird.conf";
const char* const kRootPrefix = "engine-root-";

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

// What identifies the package's files: each entry's name, link target, size
// and time of change. Empty when the package root cannot be read.
std::string PackageSignature(const std::string& packageRoot, const std::string& mode)
{
    std::ostringstream signature;
    signature << "1|" << mode << '|' << packageRoot << '\n';
    std::vector<std::string> names = EntryNames(packageRoot);
    for (const std::string& name : names) {
        std::string path = packageRoot + "/" + name;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            continue;
        std::error_code error;
        std::string target = fs::is_symlink(path, error) ? fs::read_symlink(path, error).string() : "";
        signature << name << '|' << target << '|' << info.st_size << '|' << info.st_mtim.tv_sec << '.'
                  << info.st_mtim.tv_nsec << '|' << info.st_ctim.tv_sec << '\n';
    }
    return names.empty() ? std::string() : signature.str();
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

bool FillRoot(const std::string& folder, const std::string& packageRoot, const std::string& mode)
{
    for (const std::string& name : EntryNames(packageRoot)) {
        if (name == kConfigName)
            continue;
        std::string target = packageRoot + "/" + name;
        if (symlink(target.c_str(), (folder + "/" + name).c_str()) != 0)
            return false;
    }
    return WriteConfig(packageRoot, mode, folder + "/" + kConfigName);
}

// Removes the roots of `mode` other than `keep`, left by older package files.
void RemoveStaleRoots(const std::string& parent, const std::string& mode, const std::string& keep)
{
    std::string prefix = kRootPrefix + Lower(mode) + "-";
    for (const std::string& name : EntryNames(parent)) {
        if (name != keep && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code error;
            fs::remove_all(parent + "/" + name, error); // links only: never their targets
        }
    }
}

} // namespace

std::string EngineRoot(const std::string& parent, const std::string& mode, const std::string& packageRoot)
{
    std::string signature = PackageSignature(packageRoot, mode);
    if (signature.empty())
        return {};
    std::string name = kRootPrefix + Lower(mode) + "-" + Hash(signature);
    std::string root = parent + "/" + name;
    std::error_code error;
    if (fs::is_directory(root, error))
        return root;
    fs::create_directories(parent, error);
    // Made under a private name and renamed into place, so that processes
    // starting together see either no root or a complete one.
    std::string draft = parent + "/.draft-XXXXXX";
    if (!mkdtemp(draft.data()))
        return {};
    bool filled = FillRoot(draft, packageRoot, mode);
    if (filled && chmod(draft.c_str(), 0755) == 0 && rename(draft.c_str(), root.c_str()) == 0) {
        RemoveStaleRoots(parent, mode, name);
        return root;
    }
    fs::remove_all(draft, error);
    return fs::is_directory(root, error) ? root : std::string();
}

std::string PrepareEngineRoot(const std::string& privateLockFolder)
{
    if (std::getenv("FIREBIRD"))
        return {};
    std::string root;
    if (privateLockFolder.empty()) {
        root = EngineRoot(ktSuite::CacheFolder(), "Classic");
    } else {
        // Without the common lock folder the engine must not share: its own
        // root keeps it exclusive whatever mode the package's file names.
        root = EngineRoot(ktSuite::CacheFolder(), "Super");
        if (root.empty())
            root = EngineRoot(privateLockFolder, "Super");
    }
    if (!root.empty())
        setenv("FIREBIRD", root.c_str(), 0);
    return root;
}

} // namespace fbclient
