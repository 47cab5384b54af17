/*
 * Keeps a short list of paths in a UTF-8 text file, one to a line. Nothing is cached: Files reads
 * the file anew, and a file that cannot be opened counts as an empty list.
 */
#include "RecentFiles.h"

#include "ReplacingFile.h"
#include "ktFileLock.h"
#include "ktSuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TRecentFiles::DefaultFile()
{
    return QString::fromStdString(ktSuite::ConfigFolder()) + QStringLiteral("/sqlbench_recent.txt");
}

TRecentFiles::TRecentFiles(QString fileName) : FFileName(std::move(fileName)) {}

QStringList TRecentFiles::Files() const
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList files = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return files.mid(0, MaxFiles);
}

QString TRecentFiles::Add(const QString& path)
{
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    try {
        const TktFileLock lock(FFileName.toStdString());
        // Read under the lock, so a path added by another window is kept. Adding c to a, b, c
        // gives c, a, b.
        QStringList files = Files();
        files.removeAll(path);
        files.prepend(path);
        gui::TReplacingFile out(FFileName.toStdString());
        out.Write(files.mid(0, MaxFiles).join(QLatin1Char('\n')).toStdString() + "\n");
        out.Commit();
    } catch (const std::exception& e) {
        return QStringLiteral("Recent files not saved: ") + QString::fromStdString(e.what());
    }
    return {};
}
