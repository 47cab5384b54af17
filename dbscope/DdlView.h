#pragma once
// The DDL tab: the statements that create a table or view, read-only, ready
// to copy or to save (Ctrl+S, or Save As… in its popup menu).

#include "CatalogueTypes.h"

#include <QPlainTextEdit>

#include <string>

class QAction;

class TDdlView : public QPlainTextEdit {
public:
    explicit TDdlView(QWidget* parent = nullptr);

    void Show(const TCatalogueRelation& relation);
    // Asks for a file (NAME.sql proposed) and writes the statements to it whole.
    void SaveAs();

    QAction* const SaveAsAction;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string FName;
};
