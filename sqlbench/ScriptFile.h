#pragma once
// The script file the editor's text belongs to: New, Open, Save, Save As and
// the recent files, the window's title with the file's name and an unsaved
// mark, and the question before unsaved text would go. Files are read and
// written in the encoding and with the line ends they had (ScriptEncoding),
// written through a temporary file renamed into place.

#include "RecentFiles.h"
#include "ScriptEncoding.h"

#include <QObject>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QWidget;

class TScriptFile : public QObject {
    Q_OBJECT

public:
    // `window` shows the title; both must outlive this object.
    TScriptFile(QPlainTextEdit& editor, QWidget& window, TRecentFiles recent = TRecentFiles());

    void New();
    // Asks for a file (after the question about unsaved text) and opens it.
    void Open();
    // Opens `path` (after the question about unsaved text).
    void OpenFile(const QString& path);
    // Save writes the file the text belongs to (asks for a name when none);
    // both answer whether the text was written.
    bool Save();
    bool SaveAs();
    enum class TAnswer { NothingUnsaved, Saved, Discarded, Cancelled };
    // Asks whether unsaved changes are to be saved (and saves them when so).
    TAnswer AskToSave();
    // Whether the editor's text may be replaced: it has no unsaved changes,
    // or the user saved or discarded them (false: the user cancelled).
    bool ConfirmDiscard() { return AskToSave() != TAnswer::Cancelled; }

    // Puts back a kept text with the file it belongs to.
    void Restore(const QString& text, const QString& path, const TScriptFormat& format, bool modified);

    QString Path() const { return FPath; }
    const TScriptFormat& Format() const { return FFormat; }
    bool Modified() const;
    QStringList RecentFiles() const { return FRecent.Files(); }

    // Messages for the status line.
    std::function<void(const QString&)> ShowStatus;

signals:
    // The file, its format or the unsaved mark changed.
    void Changed();

private:
    bool Load(const QString& path);
    bool WriteTo(const QString& path);
    void Remember(const QString& path);
    void SetFile(const QString& path, const TScriptFormat& format);
    void ShowTitle();
    void Status(const QString& message);
    QString DisplayName() const;

    QPlainTextEdit& FEditor;
    QWidget& FWindow;
    TRecentFiles FRecent;
    QString FPath;
    TScriptFormat FFormat;
};
