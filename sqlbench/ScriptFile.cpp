/*
 * Ties the editor's text to a file: it loads, saves and restores the text, and keeps the path, the
 * format and the window's title in step with it. New, Open and OpenFile first pass ConfirmDiscard,
 * which may itself save. Load and WriteTo do the file work and change the editor's mark, the path
 * and the format only after that work succeeded. Both then go through SetFile, the place where
 * path and format are set together and Changed is emitted.
 */
#include "ScriptFile.h"

#include "ErrorBox.h"
#include "ReplacingFile.h"
#include "ktDialogs.h"
#include "ktFileUtils.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>

namespace {

constexpr const char* ScriptFilter = "SQL scripts (*.sql)|*.sql|All files (*.*)|*.*";

std::string Folder(const QString& path)
{
    return path.isEmpty() ? std::string() : QFileInfo(path).absolutePath().toStdString();
}

} // namespace

TScriptFile::TScriptFile(QPlainTextEdit& editor, QWidget& window, TRecentFiles recent)
    : QObject(&window), FEditor(editor), FWindow(window), FRecent(std::move(recent))
{
    // The document's own mark is the single record of unsaved changes; the title and listeners
    // follow it from here. With `this` as context the connection ends with this object.
    connect(FEditor.document(), &QTextDocument::modificationChanged, this, [this] {
        ShowTitle();
        emit Changed();
    });
    ShowTitle();
}

bool TScriptFile::Modified() const
{
    return FEditor.document()->isModified();
}

void TScriptFile::New()
{
    if (!ConfirmDiscard())
        return;
    FEditor.setPlainText(QString());
    FEditor.document()->setModified(false);
    SetFile(QString(), TScriptFormat());
}

void TScriptFile::Open()
{
    if (!ConfirmDiscard())
        return;
    const auto chosen = ktDialogs().OpenFileDialog({"Open Script", ScriptFilter, Folder(FPath), std::string()});
    if (chosen)
        Load(QString::fromStdString(*chosen));
}

void TScriptFile::OpenFile(const QString& path)
{
    if (ConfirmDiscard())
        Load(path);
}

bool TScriptFile::Load(const QString& path)
{
    TDecodedScript script;
    // Reading and decoding finish before the editor is touched, so after an error the old text and
    // its file stay as they were.
    try {
        script = DecodeScript(ktReadFile(path.toStdString()));
    } catch (const std::exception& e) {
        gui::ShowErrorBox(QString::fromStdString(e.what()));
        return false;
    }
    FEditor.setPlainText(QString::fromStdString(script.Text));
    FEditor.document()->setModified(false);
    SetFile(path, script.Format);
    Remember(path);
    Status(script.Format.Windows1252
               ? QStringLiteral("%1 is not valid UTF-8: read as Windows-1252, and saved so").arg(DisplayName())
               : QStringLiteral("Opened %1").arg(path));
    return true;
}

bool TScriptFile::Save()
{
    return FPath.isEmpty() ? SaveAs() : WriteTo(FPath);
}

bool TScriptFile::SaveAs()
{
    const auto chosen =
        ktDialogs().SaveFileDialog({"Save Script As", ScriptFilter, Folder(FPath), QFileInfo(FPath).fileName().toStdString()});
    if (!chosen)
        return false;
    // Choosing the file the text already belongs to needs no question. The answers No and Cancel
    // both leave everything unsaved.
    if (ktFileExists(*chosen) && QString::fromStdString(*chosen) != FPath &&
        ktDialogs().MessageBox("OK to overwrite " + *chosen, std::string(), TktMsgButtons::YesNoCancel,
                               TktMsgIcon::Question) != TktModalResult::Yes)
        return false;
    return WriteTo(QString::fromStdString(*chosen));
}

bool TScriptFile::WriteTo(const QString& path)
{
    const TEncodedScript encoded = EncodeScript(FEditor.toPlainText().toStdString(), FFormat);
    // Commit comes last, and an exception from any step returns before the mark is cleared, so the
    // text still counts as unsaved.
    try {
        gui::TReplacingFile file(path.toStdString());
        file.Write(encoded.Bytes);
        file.Commit();
    } catch (const std::exception& e) {
        gui::ShowErrorBox(QString::fromStdString(e.what()));
        return false;
    }
    // Once the text had to be written as UTF-8, the format follows the file, and later saves use
    // UTF-8 without the message.
    TScriptFormat format = FFormat;
    format.Windows1252 = format.Windows1252 && !encoded.BecameUtf8;
    FEditor.document()->setModified(false);
    SetFile(path, format);
    Remember(path);
    Status(encoded.BecameUtf8
               ? QStringLiteral("Saved %1 as UTF-8: the text holds characters that Windows-1252 lacks").arg(path)
               : QStringLiteral("Saved %1").arg(path));
    return true;
}

TScriptFile::TAnswer TScriptFile::AskToSave()
{
    if (!Modified())
        return TAnswer::NothingUnsaved;
    switch (ktDialogs().MessageBox("Save the changes to " + DisplayName().toStdString() + "?", "Save Changes",
                                   TktMsgButtons::YesNoCancel, TktMsgIcon::Question)) {
    // A save that failed, or whose file dialog was cancelled, counts as Cancelled; ConfirmDiscard
    // then keeps the text from being replaced.
    case TktModalResult::Yes: return Save() ? TAnswer::Saved : TAnswer::Cancelled;
    case TktModalResult::No: return TAnswer::Discarded;
    default: return TAnswer::Cancelled;
    }
}

// Asks nothing about the text it replaces; a caller that needs the question must call
// ConfirmDiscard first.
void TScriptFile::Restore(const QString& text, const QString& path, const TScriptFormat& format, bool modified)
{
    FEditor.setPlainText(text);
    // Set after the text, because setPlainText leaves a modification state of its own.
    FEditor.document()->setModified(modified);
    SetFile(path, format);
}

void TScriptFile::Remember(const QString& path)
{
    if (const QString problem = FRecent.Add(QFileInfo(path).absoluteFilePath()); !problem.isEmpty())
        Status(problem);
}

void TScriptFile::SetFile(const QString& path, const TScriptFormat& format)
{
    // An absolute path still names the same file if the working directory changes. An empty one
    // stays empty, meaning no file.
    FPath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    FFormat = format;
    ShowTitle();
    emit Changed();
}

QString TScriptFile::DisplayName() const
{
    return FPath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(FPath).fileName();
}

void TScriptFile::ShowTitle()
{
    const QString program = QStringLiteral("Sqlbench");
    // An untouched text without a file shows the program's name alone. Otherwise the title reads
    // "*Untitled - Sqlbench" or "a.sql - Sqlbench".
    if (FPath.isEmpty() && !Modified()) {
        FWindow.setWindowTitle(program);
        return;
    }
    FWindow.setWindowTitle((Modified() ? QStringLiteral("*") : QString()) + DisplayName() + QStringLiteral(" - ") + program);
}

void TScriptFile::Status(const QString& message)
{
    // Calling an empty std::function would throw, and ShowStatus may not be set.
    if (ShowStatus)
        ShowStatus(message);
}
