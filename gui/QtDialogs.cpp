/*
 * Answers the library's requests for dialogs by translating them into Qt's terms and the results
 * back. File requests for opening and saving share one routine, which converts the filter string
 * first. Message boxes go through RunMessageBox, and a box closed without a usable button is given
 * the answer that fits its set of buttons.
 */
#include "QtDialogs.h"

#include "MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMetaObject>
#include <QRegularExpression>

namespace gui {

namespace {

QString FromText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Turns "*.txt; *.log" into "*.txt *.log", dropping empty pieces. "*.*" becomes "*", since taken
// literally it would leave out names without a dot, such as "Makefile".
QString QtPatterns(const QString& patterns)
{
    QStringList result;
    for (QString pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        if (!pattern.isEmpty())
            result << pattern;
    }
    return result.join(QLatin1Char(' '));
}

std::optional<std::string> RunFileDialog(const TktFileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), FromText(request.Title), FromText(request.InitialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        // The file component asks before it overwrites; a new name must be allowed.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QStringList filters = QtNameFilters(request.Filter);
    // An empty list leaves the dialog's default filter in place.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.FileName.empty())
        dialog.selectFile(FromText(request.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Both file modes select a single file, so the first entry is the whole answer.
    return dialog.selectedFiles().constFirst().toStdString();
}

QMessageBox::StandardButtons QtButtons(TktMsgButtons buttons)
{
    switch (buttons) {
    case TktMsgButtons::OK:
        return QMessageBox::Ok;
    case TktMsgButtons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case TktMsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TktMsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumerators; the box still gets a button to close it.
    return QMessageBox::Ok;
}

QMessageBox::Icon QtIcon(TktMsgIcon icon)
{
    switch (icon) {
    case TktMsgIcon::None:
        return QMessageBox::NoIcon;
    case TktMsgIcon::Information:
        return QMessageBox::Information;
    case TktMsgIcon::Question:
        return QMessageBox::Question;
    case TktMsgIcon::Warning:
        return QMessageBox::Warning;
    case TktMsgIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QStringList QtNameFilters(const std::string& filter)
{
    // Matches one parenthesised group at the end of a description, with the spaces around it.
    // Earlier groups stay: "Logs (old) (*.log)" becomes "Logs (old)".
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = FromText(filter).split(QLatin1Char('|'));
    QStringList result;
    // Takes the parts in pairs, so a last description without patterns is ignored. An empty filter
    // splits into one empty part and gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QtPatterns(parts[i + 1]);
        if (patterns.isEmpty())
            continue;
        QString description = QString(parts[i]).remove(ownPatterns).trimmed();
        // "All files (*.*)|*.*" becomes "All files (*)". With no description left, the patterns
        // stand in for it, as in "*.txt (*.txt)".
        result << (description.isEmpty() ? patterns : description) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

std::optional<std::string> TQtDialogs::OpenFileDialog(const TktFileDialogRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> TQtDialogs::SaveFileDialog(const TktFileDialogRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

TktModalResult TQtDialogs::MessageBox(const std::string& text, const std::string& caption, TktMsgButtons buttons,
                                      TktMsgIcon icon)
{
    switch (RunMessageBox(QtIcon(icon), FromText(caption), FromText(text), QtButtons(buttons))) {
    case QMessageBox::Ok:
        return TktModalResult::OK;
    case QMessageBox::Yes:
        return TktModalResult::Yes;
    case QMessageBox::No:
        return TktModalResult::No;
    default: // Cancel, or closed by the window's close button
        break;
    }
    // No button was chosen, which is also the case when the program is ending on a signal. A box
    // with only OK counts as acknowledged; a question gets its refusing answer, No for YesNo and
    // Cancel where there is a Cancel button.
    if (buttons == TktMsgButtons::OK)
        return TktModalResult::OK;
    return buttons == TktMsgButtons::YesNo ? TktModalResult::No : TktModalResult::Cancel;
}

void TQtDialogs::Terminate()
{
    // Calling quit() before the event loop runs would have no effect. The queued call waits in the
    // event queue until the loop takes it up.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace gui
