#pragma once
// The texts the user ran, newest first, kept in a file of the user's own
// that several windows share: each save reads the file again and adds this
// window's new entries to what is there.

#include <QDateTime>
#include <QString>

#include <vector>

struct THistoryEntry {
    QString Text;
    QString Alias;   // empty in files of older versions
    QDateTime Time;  // UTC; invalid in files of older versions
    bool Failed = false;
};

class TQueryHistory {
public:
    static constexpr int MaxEntries = 500;

    // The history file in the suite's configuration folder.
    static QString DefaultFile();

    // Reads the file; returns an empty text, or why it could not be read (a
    // missing file is an empty history, not an error). A file that is not a
    // history is set aside under another name, never overwritten.
    QString Load(const QString& fileName);
    // Puts `entry` first (unless its text is already first) and saves by
    // merging; returns an empty text, or why the file could not be written.
    QString Add(THistoryEntry entry);

    const std::vector<THistoryEntry>& Entries() const { return FEntries; }

private:
    QString Save();

    QString FFileName;
    std::vector<THistoryEntry> FEntries;
    std::vector<THistoryEntry> FUnsaved; // this window's entries the file has not got yet
};
