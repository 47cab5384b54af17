#pragma once
// The DDL tab: the statements that create a table or view, read-only, ready
// to copy.

#include "CatalogueTypes.h"

#include <QPlainTextEdit>

class TDdlView : public QPlainTextEdit {
public:
    explicit TDdlView(QWidget* parent = nullptr);

    void Show(const TCatalogueRelation& relation);
};
