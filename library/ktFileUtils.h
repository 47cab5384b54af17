#pragma once
// File helpers of the library's components (paths with "/").

#include <string>

// A file (not a folder) exists at path.
bool ktFileExists(const std::string& path);
// path with its extension (from the last "." of its name part) replaced by ext ("" removes it).
std::string ktChangeFileExt(const std::string& path, const std::string& ext);
// The extension of the name part, with its dot; empty when none.
std::string ktExtractFileExt(const std::string& path);
// Folder part of path, ending with "/"; empty when there is none.
std::string ktExtractFilePath(const std::string& path);

// The whole regular file; throws EFOpenError when it cannot be opened or is no
// regular file (a FIFO, a device), EInOutError on a read error.
std::string ktReadFile(const std::string& path);
// Creates or truncates path, writes content and flushes it to disk; throws
// EInOutError (with errno) on any failure.
void ktWriteFileDurably(const std::string& path, const std::string& content);
// Flushes a folder's entries to disk (errors ignored: not every file system can).
void ktSyncFolder(const std::string& folder);
// Creates a new empty file with a unique name in folder, starting with stem; returns its path.
std::string ktCreateUniqueFile(const std::string& folder, const std::string& stem);
// Gives file the permissions of model, or the usual ones of a new file when model does not exist.
void ktMatchPermissions(const std::string& file, const std::string& model);
