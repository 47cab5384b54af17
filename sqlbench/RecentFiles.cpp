#include "RecentFiles.h"

#include "FileLock.h"
#include "ReplacingFile.h"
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
    const auto lock = gui::TFileLock::Lock((FFileName + QStringLiteral(".lock")).toStdString());
    if (!lock)
        return QStringLiteral("Recent files not saved: its lock file cannot be made beside ") + FFileName;
    QStringList files = Files();
    files.removeAll(path);
    files.prepend(path);
    try {
        gui::TReplacingFile out(FFileName.toStdString());
        out.Write(files.mid(0, MaxFiles).join(QLatin1Char('\n')).toStdString() + "\n");
        out.Commit();
    } catch (const std::exception& e) {
        return QStringLiteral("Recent files not saved: ") + QString::fromStdString(e.what());
    }
    return {};
}
