#pragma once
// The embedded engine's root folder. The engine reads its mode from the
// firebird.conf of the folder that FIREBIRD names; in Classic mode several
// processes (of users who share the lock folder) open one database file at
// once. The root is a folder of symbolic links to the package's root with a
// firebird.conf of its own, made in the user's cache folder, so nothing in
// the system's configuration changes.

#include <string>

namespace fbclient {

// The package's engine root, whose entries the made root links to.
extern const char* const kPackageEngineRoot;

// The root for `mode` ("Classic", "Super", ...) under `parent`: made when
// missing, named after the package's files so that a change in them (an
// upgrade, an edited firebird.conf) gives a new root and removes the old one.
// Empty when the package root is missing or the folder cannot be made.
std::string EngineRoot(const std::string& parent, const std::string& mode,
                       const std::string& packageRoot = kPackageEngineRoot);

// Sets FIREBIRD, unless it is set already, to a root in the cache folder:
// Classic when this process uses the common lock folder, else (a private
// lock folder is given) the exclusive Super mode, which must not share.
// Returns the root set, or empty when nothing changed.
std::string PrepareEngineRoot(const std::string& privateLockFolder);

} // namespace fbclient
