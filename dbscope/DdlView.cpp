/*
 * Shows the creating statements of one relation as read-only text and saves them to a file. Show
 * fills the text and keeps the relation's name, which SaveAs proposes as the file name; until a
 * named relation was shown, SaveAs does nothing. One action serves both the shortcut and the popup
 * menu.
 */
#include "DdlView.h"

#include "DdlWriter.h"
#include "ErrorBox.h"
#include "ReplacingFile.h"
#include "ktDialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>

#include <memory>

TDdlView::TDdlView(QWidget* parent) : QPlainTextEdit(parent), SaveAsAction(new QAction(QStringLiteral("Save As…"), this))
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SaveAsAction->setShortcut(QKeySequence::Save);
    // Ctrl+S works only while this view has the focus, which also requires the action to be added
    // to the widget.
    SaveAsAction->setShortcutContext(Qt::WidgetShortcut);
    addAction(SaveAsAction);
    connect(SaveAsAction, &QAction::triggered, this, gui::Guarded([this] { SaveAs(); }));
}

void TDdlView::Show(const TCatalogueRelation& relation)
{
    FName = relation.Name;
    setPlainText(QString::fromStdString(WriteDdl({relation})));
}

void TDdlView::SaveAs()
{
    if (FName.empty())
        return;
    const std::optional<std::string> fileName =
        ktDialogs().SaveFileDialog({"Save DDL", "SQL scripts (*.sql)|*.sql|All files (*.*)|*.*", "", FName + ".sql"});
    if (!fileName)
        return;
    gui::TReplacingFile file(*fileName);
    file.Write(toPlainText().toStdString());
    file.Commit();
}

void TDdlView::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns the standard menu, while SaveAsAction stays the view's and outlives it.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(SaveAsAction);
    menu->exec(event->globalPos());
}
