#pragma once
// The script files opened or saved last, newest first, in a file of the
// user's own that several windows share: each change reads the file again
// under a lock and writes it back through a temporary file.

#include <QString>
#include <QStringList>

class TRecentFiles {
public:
    static constexpr int MaxFiles = 10;

    // The list in the suite's configuration folder.
    static QString DefaultFile();

    explicit TRecentFiles(QString fileName = DefaultFile());

    QStringList Files() const;
    // Puts `path` first; returns an empty text, or why the list was not saved.
    QString Add(const QString& path);

private:
    QString FFileName;
};
