#pragma once
// Records that fail: written to a rejects file while a load goes on, or
// listed, every one with its line, by a check that loads nothing.

#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "Datloader_pump.h"

class TIBTransaction;

namespace datloader {

// Rolls back the transaction when it is active; a failure to do so is let
// go (the transaction then ends with its connection).
void RollbackQuietly(TIBTransaction& transaction);

// Rolls back what a check started, on every way out.
class TRollbackAtEnd {
public:
    explicit TRollbackAtEnd(TIBTransaction& transaction) : Transaction_(transaction) {}
    ~TRollbackAtEnd() { RollbackQuietly(Transaction_); }
    TRollbackAtEnd(const TRollbackAtEnd&) = delete;
    TRollbackAtEnd& operator=(const TRollbackAtEnd&) = delete;

private:
    TIBTransaction& Transaction_;
};

// The database's message lines joined by "; ", for a comment or a list line.
std::string OneLine(std::string message);

// Whether a load with a rejects file may reject a record for this error and
// go on: not when the connection is gone or the run was cancelled, which no
// later record would survive.
bool Rejectable(const std::exception& error);

// Failing records as written, each followed by its error as a comment line.
class TRejectsFile {
public:
    // No file when path is empty; EDataFileError when it cannot be written.
    explicit TRejectsFile(const std::string& path);
    bool Active() const { return !Path_.empty(); }
    void Write(const std::string& record, const std::string& comment);

private:
    std::ofstream File_;
    std::string Path_;
};

// A CSV load's failing records as a CSV file that loads as it stands once
// mended: the header row first (when the loaded file has one), then each
// record as written. Beside it, in the same name with ".reasons" added, a
// line per record says where it stood and why it failed.
class TCsvRejectsFile {
public:
    // No files when path is empty; EDataFileError when one cannot be written.
    TCsvRejectsFile(const std::string& path, const std::string& header, std::string loadedFile);
    bool Active() const { return !Path_.empty(); }
    // `line`: where the record stands in the loaded file.
    void Write(const std::string& record, int line, const std::string& reason);
    static std::string ReasonsPath(const std::string& path) { return path + ".reasons"; }

private:
    std::ofstream Records_;
    std::ofstream Reasons_;
    std::string Path_;
    std::string LoadedFile_;
    int NextLine_ = 1; // the line of the rejects file the next record starts at
};

// A check that found problems that would end the load.
class ECheckFailed : public EDataFileError {
public:
    ECheckFailed(const std::string& message, bool recordsOnly)
        : EDataFileError(message), RecordsOnly(recordsOnly) {}
    // Every problem is a record's: a load with a rejects file would reject
    // them and end with some records rejected.
    const bool RecordsOnly;
};

// The problems a check found, in the order met.
class TCheckProblems {
public:
    // `where` names the line ("line 3" or "COLOURS, line 3"). A problem that
    // the load only skips (`skipped`) does not end the load.
    void Add(const std::string& where, const std::string& what, bool record, bool skipped = false);
    // Raises ECheckFailed listing every problem after `heading` when any
    // would end the load. Returns the skipped ones otherwise.
    std::vector<std::string> RaiseIfFailing(const std::string& heading) const;

private:
    std::vector<std::string> Lines_;
    long Failing_ = 0;
    bool SectionFailing_ = false;
};

} // namespace datloader
