#pragma once
// The Structure tab: what a table or view is, as the catalogue tells it:
// its columns, keys and checks, indices and triggers; a trigger's source
// shows when the trigger is selected.

#include "CatalogueTypes.h"

#include <QWidget>

class QPlainTextEdit;
class QTableWidget;

class TStructureView : public QWidget {
public:
    explicit TStructureView(QWidget* parent = nullptr);

    void Show(const TCatalogueRelation& relation);
    void Clear();

    QTableWidget* Columns;
    QTableWidget* Constraints;
    QTableWidget* Indices;
    QTableWidget* Triggers;
    QPlainTextEdit* TriggerSource;

private:
    void ShowSelectedTriggerSource();

    std::vector<std::string> FTriggerSources;
};
