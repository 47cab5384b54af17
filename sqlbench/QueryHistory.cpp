#include "QueryHistory.h"

#include "ktSuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

QString TQueryHistory::DefaultFile()
{
    return QString::fromStdString(ktSuite::ConfigFolder()) + QStringLiteral("/sqlbench_history.json");
}

QString TQueryHistory::Load(const QString& fileName)
{
    FFileName = fileName;
    FEntries.clear();
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("History not read: ") + file.errorString();
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return QStringLiteral("History not read: ") + fileName + QStringLiteral(" is not a history file");
    for (const QJsonValue& value : document.array())
        if (value.isString() && FEntries.size() < MaxEntries)
            FEntries.append(value.toString());
    return {};
}

QString TQueryHistory::Add(const QString& text)
{
    if (!FEntries.isEmpty() && FEntries.first() == text)
        return {};
    FEntries.prepend(text);
    while (FEntries.size() > MaxEntries)
        FEntries.removeLast();
    return Save();
}

QString TQueryHistory::Save() const
{
    if (FFileName.isEmpty())
        return {};
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("History not saved: ") + file.errorString();
    file.write(QJsonDocument(QJsonArray::fromStringList(FEntries)).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return QStringLiteral("History not saved: ") + file.errorString();
    return {};
}
