#pragma once
// The editor's text kept on disk as the user types, with the file it belongs
// to, so that neither a restart nor a crash loses it. Each window keeps its
// own file in a folder only the user can read (texts may hold passwords) and
// holds a lock on it while it lives; a new window takes over the most recent
// file no living window holds.

#include "FileLock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QPlainTextEdit;
class TScriptFile;
struct TKeptText;

class TUnsavedText : public QObject {
public:
    static constexpr int KeepDelayMs = 300;

    // ~/.config/<suite>/sqlbench-unsaved
    static QString DefaultFolder();

    // Both must outlive this object; the window keeps the text a last time before its editor goes.
    TUnsavedText(QPlainTextEdit& editor, TScriptFile& script, QString folder = DefaultFolder());
    ~TUnsavedText() override;

    // Takes over the most recent kept text no other window holds and puts it
    // in the editor (true), or starts a file of this window's own (false).
    bool RestoreMostRecent();
    // Writes the text and its file's name now (else a moment after each change).
    void Keep();

    // The window closes: keeps the text a last time, or, when its changes were
    // discarded, only what is in its file (nothing for a text without one).
    void Finish(bool discarded);

    // This window's file; empty before RestoreMostRecent.
    QString FileName() const { return FFile; }

    // Why the text could not be kept, for the status line.
    std::function<void(const QString&)> ShowProblem;

private:
    bool Claim(const QString& file);
    void StartNewFile();
    void Restore(const QString& file);
    void RemoveUnmodifiedOthers();
    void Write(const TKeptText& kept);

    QPlainTextEdit& FEditor;
    TScriptFile& FScript;
    QString FFolder;
    QString FFile;
    std::unique_ptr<gui::TFileLock> FLock;
    QTimer FDelay;
    bool FKeepFailed = false;
    bool FFinished = false;
};
