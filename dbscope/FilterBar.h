#pragma once
// The filter bar above the grid: the column chooser ("all columns" first)
// and the text box. It tells when the filter changed, after a short pause
// in typing, and builds the filter of what it shows.

#include "TableFilter.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QTimer;
class TDataSet;

class TFilterBar : public QWidget {
    Q_OBJECT

public:
    explicit TFilterBar(QWidget* parent = nullptr);

    // The filter of the text box on the chosen column (or all text columns).
    TTableFilter CurrentFilter() const;
    // Another table (alias "." table): the bar is emptied and its columns forgotten.
    void ResetFor(const std::string& section);
    // The chooser's columns from the open data set, when not known yet.
    void FillColumns(const TDataSet& dataSet);
    // Selects the text box's text and gives it the focus.
    void Focus();

    QComboBox* const Column;
    QLineEdit* const Text;
    QTimer* const Pause;

signals:
    // The pause after a change of the text or the column has ended.
    void Changed();

private:
    std::vector<TFilterColumn> FColumns;
    std::string FSection; // alias "." table the bar belongs to
};
