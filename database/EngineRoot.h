#pragma once
// The embedded engine's root folder. The engine reads its mode from the
// firebird.conf of the folder that FIREBIRD names; in Classic mode several
// processes (of users who share the lock folder) open one database file at
// once. The root is made in the user's cache folder, so nothing in the
// system's configuration changes: a firebird.conf of its own, symbolic links
// to the package's other entries, and a real folder for each module that
// the engine refuses to load through a link (the character sets' module,
// which is copied).
//
// Each process that runs on a root holds a shared lock on a file inside it;
// a root is removed only by one who gets that lock exclusively.

#include <string>
#include <utility>

namespace fbclient {

// The package's engine root, from which the made root takes its entries.
extern const char* const kPackageEngineRoot;

// A root held for use: never removed by another process while held.
class TEngineRoot {
public:
    TEngineRoot() = default;
    TEngineRoot(std::string path, int leaseHandle) : FPath(std::move(path)), FLease(leaseHandle) {}
    ~TEngineRoot();
    TEngineRoot(TEngineRoot&& other) noexcept;
    TEngineRoot& operator=(TEngineRoot&& other) noexcept;
    TEngineRoot(const TEngineRoot&) = delete;
    TEngineRoot& operator=(const TEngineRoot&) = delete;

    // Empty when no root could be had.
    const std::string& Path() const { return FPath; }
    bool Empty() const { return FPath.empty(); }

private:
    std::string FPath;
    int FLease = -1;
};

// The root for `mode` ("Classic", "Super", ...) under `parent`, held: made
// when missing, named after the package's files so that a change in them
// (an upgrade, an edited firebird.conf) gives a new root. Roots of the same
// mode made for older files are removed unless some process holds them.
// Empty when the package root is missing or the root cannot be made whole.
TEngineRoot EngineRoot(const std::string& parent, const std::string& mode,
                       const std::string& packageRoot = kPackageEngineRoot);

// Sets FIREBIRD, unless it is set already, to a root in the cache folder,
// held until the process ends: Classic when this process uses the common
// lock folder, else (a private lock folder is given) the exclusive Super
// mode, which must not share. Without a root FIREBIRD stays unset, and the
// engine runs from the package's own root. Returns the root set, or empty.
std::string PrepareEngineRoot(const std::string& privateLockFolder);

} // namespace fbclient
