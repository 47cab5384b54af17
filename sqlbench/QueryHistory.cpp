/*
 * Keeps the run texts in memory and in a JSON file shared between windows. Load takes the entries
 * from the file; Add puts a new one in front and calls Save, which locks the file, reads it again,
 * merges in FUnsaved, sorts, cuts to MaxEntries and replaces the file. FUnsaved is emptied only by
 * Load or after a successful write, so an entry that could not be saved goes along with the next
 * Add. Errors come back as texts for the user.
 */
#include "QueryHistory.h"

#include "ktFileLock.h"
#include "ktSuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// Takes a bare string, which has no alias or time, as well as an object. An object without a
// string under "text" is no entry; its other missing fields become an empty alias, an invalid time
// and false.
std::optional<THistoryEntry> EntryOf(const QJsonValue& value)
{
    if (value.isString())
        return THistoryEntry{value.toString(), {}, {}, false};
    const QJsonObject object = value.toObject();
    if (!object.value(QStringLiteral("text")).isString())
        return std::nullopt;
    return THistoryEntry{object.value(QStringLiteral("text")).toString(), object.value(QStringLiteral("alias")).toString(),
                         QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs),
                         object.value(QStringLiteral("failed")).toBool()};
}

QJsonObject JsonOf(const THistoryEntry& entry)
{
    // The time is written with its milliseconds because SameEntry compares it after it has been
    // read back. An invalid time becomes an empty string and is read as invalid again.
    return {{QStringLiteral("text"), entry.Text},
            {QStringLiteral("alias"), entry.Alias},
            {QStringLiteral("time"), entry.Time.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("failed"), entry.Failed}};
}

bool SameEntry(const THistoryEntry& a, const THistoryEntry& b)
{
    return a.Time == b.Time && a.Text == b.Text;
}

// The file as it is now: its entries, or why they cannot be had. A file
// that is not a history is renamed out of the way and said so.
struct TFileContent {
    std::vector<THistoryEntry> Entries;
    QString Problem;
    bool Usable = true; // false: nothing may be written over it
};

// A missing file and one set aside both leave Usable true, so a save may create a new file. One
// that cannot be opened or moved away makes it false, and Save then stops.
TFileContent ReadFile(const QString& fileName)
{
    TFileContent content;
    QFile file(fileName);
    if (!file.exists())
        return content;
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("History not read: ") + file.errorString(), false};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!document.isArray()) {
        const QString aside = fileName + QStringLiteral(".unreadable-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
        if (!QFile::rename(fileName, aside))
            return {{}, QStringLiteral("History not read: ") + fileName + QStringLiteral(" is not a history file"), false};
        content.Problem = QStringLiteral("History not read: ") + fileName +
                          QStringLiteral(" is not a history file; it was set aside as ") + aside;
        return content;
    }
    // Values that are no entry are skipped; the first MaxEntries good ones are kept, which are the
    // newest in a file that Save wrote.
    for (const QJsonValue& value : document.array())
        if (const auto entry = EntryOf(value); entry && content.Entries.size() < TQueryHistory::MaxEntries)
            content.Entries.push_back(*entry);
    return content;
}

} // namespace

QString TQueryHistory::DefaultFile()
{
    return QString::fromStdString(ktSuite::ConfigFolder()) + QStringLiteral("/sqlbench_history.json");
}

QString TQueryHistory::Load(const QString& fileName)
{
    FFileName = fileName;
    FUnsaved.clear();
    TFileContent content = ReadFile(fileName);
    FEntries = std::move(content.Entries);
    return content.Problem;
}

QString TQueryHistory::Add(THistoryEntry entry)
{
    // Only the newest text is compared: A, A keeps one entry, but A, B, A keeps three. A repeat is
    // dropped even when its alias or outcome differs.
    if (!FEntries.empty() && FEntries.front().Text == entry.Text)
        return {};
    FEntries.insert(FEntries.begin(), entry);
    FUnsaved.push_back(std::move(entry));
    if (FEntries.size() > MaxEntries)
        FEntries.resize(MaxEntries);
    return Save();
}

QString TQueryHistory::Save()
{
    // Without a file name, as before Load, the history lives in memory alone.
    if (FFileName.isEmpty())
        return {};
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // Declared outside the try block so that the lock lasts until Save returns. Reading, merging
    // and replacing must happen under one lock, or another window's entries written in between
    // would be lost.
    std::optional<TktFileLock> lock;
    try {
        lock.emplace(FFileName.toStdString()); // other windows' saves wait, and this one waits for theirs
    } catch (const std::exception& e) {
        return QStringLiteral("History not saved: ") + QString::fromStdString(e.what());
    }
    TFileContent content = ReadFile(FFileName);
    if (!content.Usable)
        return content.Problem;
    std::vector<THistoryEntry> merged = std::move(content.Entries);
    for (const THistoryEntry& entry : FUnsaved)
        if (std::none_of(merged.begin(), merged.end(), [&](const THistoryEntry& e) { return SameEntry(e, entry); }))
            merged.push_back(entry);
    // Newest first; entries of older files, without a time, last in their order.
    std::stable_sort(merged.begin(), merged.end(), [](const THistoryEntry& a, const THistoryEntry& b) {
        // Entries without a time compare as equal among themselves, so the stable sort keeps their
        // order.
        return a.Time.isValid() && (!b.Time.isValid() || a.Time > b.Time);
    });
    if (merged.size() > MaxEntries)
        merged.resize(MaxEntries);
    QJsonArray array;
    for (const THistoryEntry& entry : merged)
        array.append(JsonOf(entry));
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed write
    // leaves the old history in place.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("History not saved: ") + file.errorString();
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return QStringLiteral("History not saved: ") + file.errorString();
    // From here on this window also shows what the other windows have saved.
    FEntries = std::move(merged);
    FUnsaved.clear();
    // The save succeeded, but the user still has to hear that an unusable file was set aside.
    return content.Problem;
}
