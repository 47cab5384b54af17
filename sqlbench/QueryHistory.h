#pragma once
// The texts the user ran, newest first, kept in a file of the user's own.

#include <QString>
#include <QStringList>

class TQueryHistory {
public:
    static constexpr int MaxEntries = 500;

    // The history file in the suite's configuration folder.
    static QString DefaultFile();

    // Reads the file; returns an empty text, or why it could not be read
    // (a missing file is an empty history, not an error).
    QString Load(const QString& fileName);
    // Puts `text` first (unless it is already first) and writes the file;
    // returns an empty text, or why it could not be written.
    QString Add(const QString& text);

    const QStringList& Entries() const { return FEntries; }

private:
    QString Save() const;

    QString FFileName;
    QStringList FEntries;
};
