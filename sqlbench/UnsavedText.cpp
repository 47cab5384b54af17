/*
 * Keeps the editor's text in a JSON file and hands it to a later window. RestoreMostRecent has to
 * come first, since Write does nothing until a file is claimed. After that, changes of the editor
 * or the script restart a one-shot timer that leads through Keep to Write. FFile and FLock belong
 * together: Claim sets both, and the lock tells other windows that the file is taken. Finish
 * writes a last time and turns later calls of Keep into nothing.
 */
#include "UnsavedText.h"

#include "FileLock.h"
#include "ReplacingFile.h"
#include "ScriptFile.h"
#include "ktFileUtils.h"
#include "ktSuite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

// The content of one kept file. An empty Path means that the text belongs to no script file.
struct TKeptText {
    QString Text;
    QString Path;
    TScriptFormat Format;
    bool Modified = false;
};

namespace {

// KeptFiles lists by this ending, which leaves out the lock files, as they end in .json.lock.
const QString Suffix = QStringLiteral(".json");

// ReadKept looks the values up by these same keys, so a key must be changed in both places.
QJsonObject JsonOf(const TKeptText& kept)
{
    return {{QStringLiteral("text"), kept.Text},
            {QStringLiteral("file"), kept.Path},
            {QStringLiteral("modified"), kept.Modified},
            {QStringLiteral("windows1252"), kept.Format.Windows1252},
            {QStringLiteral("byteOrderMark"), kept.Format.ByteOrderMark},
            {QStringLiteral("lineEnd"), QString::fromStdString(kept.Format.LineEnd)}};
}

// Gives nothing when the file cannot be opened or has no text string, which covers broken JSON
// too, as that parses to an empty object. Other missing values become empty or false.
std::optional<TKeptText> ReadKept(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (!object.value(QStringLiteral("text")).isString())
        return std::nullopt;
    TKeptText kept;
    kept.Text = object.value(QStringLiteral("text")).toString();
    kept.Path = object.value(QStringLiteral("file")).toString();
    kept.Modified = object.value(QStringLiteral("modified")).toBool();
    kept.Format.Windows1252 = object.value(QStringLiteral("windows1252")).toBool();
    kept.Format.ByteOrderMark = object.value(QStringLiteral("byteOrderMark")).toBool();
    const QString lineEnd = object.value(QStringLiteral("lineEnd")).toString();
    // Any other value, or none, leaves the line end that TScriptFormat starts with.
    if (lineEnd == QLatin1String("\r\n") || lineEnd == QLatin1String("\r"))
        kept.Format.LineEnd = lineEnd.toStdString();
    return kept;
}

// The lock is a file of its own, so a name can be locked before its kept file exists, as
// StartNewFile does.
std::string LockName(const QString& keptFile)
{
    return (keptFile + QStringLiteral(".lock")).toStdString();
}

// The kept files, the most recently written first.
QStringList KeptFiles(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Time))
        files << info.absoluteFilePath();
    return files;
}

} // namespace

QString TUnsavedText::DefaultFolder()
{
    return QString::fromStdString(ktSuite::ConfigFolder()) + QStringLiteral("/sqlbench-unsaved");
}

TUnsavedText::TUnsavedText(QPlainTextEdit& editor, TScriptFile& script, QString folder)
    : QObject(&script), FEditor(editor), FScript(script), FFolder(std::move(folder))
{
    FDelay.setSingleShot(true);
    FDelay.setInterval(KeepDelayMs);
    connect(&FDelay, &QTimer::timeout, this, &TUnsavedText::Keep);
    // Starting a running timer begins the wait again: changes at 0, 200 and 400 ms lead to one
    // write at about 700 ms.
    connect(&FEditor, &QPlainTextEdit::textChanged, &FDelay, qOverload<>(&QTimer::start));
    connect(&FScript, &TScriptFile::Changed, &FDelay, qOverload<>(&QTimer::start));
}

// Nothing is written here; a change still waiting for the timer is lost unless Keep or Finish ran
// before.
TUnsavedText::~TUnsavedText() = default;

bool TUnsavedText::RestoreMostRecent()
{
    // The mode is set on each start, so a folder that already existed is restricted to its owner
    // too.
    QDir().mkpath(FFolder);
    ::chmod(FFolder.toLocal8Bit().constData(), 0700);
    for (const QString& file : KeptFiles(FFolder))
        if (Claim(file)) {
            Restore(file);
            RemoveUnmodifiedOthers();
            return true;
        }
    StartNewFile();
    RemoveUnmodifiedOthers();
    return false;
}

// FLock and FFile change only when the lock is obtained; a failed attempt leaves both as they
// were.
bool TUnsavedText::Claim(const QString& file)
{
    auto lock = gui::TFileLock::TryLock(LockName(file));
    if (!lock)
        return false;
    FLock = std::move(lock);
    FFile = file;
    return true;
}

void TUnsavedText::StartNewFile()
{
    const QString stem = FFolder + QStringLiteral("/window-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")) +
                         QLatin1Char('-') + QString::number(::getpid());
    // Existence is checked after locking, so no other window can claim the name in between. A name
    // that is locked or already has a file is given up and the next number tried.
    for (int n = 0; !Claim(stem + QLatin1Char('-') + QString::number(n) + Suffix) || QFile::exists(FFile); ++n)
        FLock.reset();
}

// Leaves the editor as it is when the kept file cannot be read.
void TUnsavedText::Restore(const QString& file)
{
    const std::optional<TKeptText> kept = ReadKept(file);
    if (!kept)
        return;
    // An unchanged text of a file that is still there is read again: the file may have changed since.
    if (!kept->Modified && !kept->Path.isEmpty()) {
        try {
            const TDecodedScript script = DecodeScript(ktReadFile(kept->Path.toStdString()));
            FScript.Restore(QString::fromStdString(script.Text), kept->Path, script.Format, false);
            return;
        } catch (const std::exception&) {
            // The file is gone or unreadable: the kept text stands in for it, unsaved.
            FScript.Restore(kept->Text, kept->Path, kept->Format, true);
            return;
        }
    }
    FScript.Restore(kept->Text, kept->Path, kept->Format, kept->Modified);
}

// Kept texts that hold nothing unsaved, of windows gone: their text is in their file, or was never changed.
void TUnsavedText::RemoveUnmodifiedOthers()
{
    for (const QString& file : KeptFiles(FFolder)) {
        if (file == FFile)
            continue;
        // The lock is held while the file is read and removed, so no window can take it over
        // meanwhile. Files of living windows are skipped.
        const auto lock = gui::TFileLock::TryLock(LockName(file));
        if (!lock)
            continue;
        // Unreadable files are left in place, as are those with unsaved changes.
        if (const auto kept = ReadKept(file); kept && !kept->Modified) {
            QFile::remove(file);
            QFile::remove(QString::fromStdString(LockName(file)));
        }
    }
}

// For discarded changes an empty, unmodified text is written with the path, so the next Restore
// reads the script file itself. FFinished is set last because Keep would otherwise write nothing.
void TUnsavedText::Finish(bool discarded)
{
    if (discarded)
        Write({QString(), FScript.Path(), FScript.Format(), false});
    else
        Keep();
    FFinished = true;
}

void TUnsavedText::Keep()
{
    if (!FFinished)
        Write({FEditor.toPlainText(), FScript.Path(), FScript.Format(), FScript.Modified()});
}

void TUnsavedText::Write(const TKeptText& kept)
{
    // This write covers the change the timer was waiting for.
    FDelay.stop();
    if (FFile.isEmpty())
        return;
    try {
        gui::TReplacingFile out(FFile.toStdString(), 0600);
        out.Write(QJsonDocument(JsonOf(kept)).toJson(QJsonDocument::Compact).toStdString());
        out.Commit();
        FKeepFailed = false;
    } catch (const std::exception& e) {
        // Said once until a keep succeeds again.
        if (!FKeepFailed && ShowProblem)
            ShowProblem(QStringLiteral("Unsaved text not kept: ") + QString::fromStdString(e.what()));
        FKeepFailed = true;
    }
}
