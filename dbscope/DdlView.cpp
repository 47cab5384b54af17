#include "DdlView.h"

#include "DdlWriter.h"

#include <QFontDatabase>

TDdlView::TDdlView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TDdlView::Show(const TCatalogueRelation& relation)
{
    setPlainText(QString::fromStdString(WriteDdl({relation})));
}
