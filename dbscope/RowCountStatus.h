#pragma once
// The row count in the status line: the rows the grid has read ("more to
// come" while the result goes on), and the full count with the filter when
// asked for, counted in the background. A reopening of the grid's data set
// forgets the full count and drops a count that runs.

#include <QObject>

#include <string>
#include <vector>

class QLabel;
class QStatusBar;
class QToolButton;
class TRowCounter;
struct TFbParam;

namespace gui {
class TDBGrid;
}

class TRowCountStatus : public QObject {
public:
    // Adds its label and button to the status line.
    TRowCountStatus(QStatusBar& statusBar, gui::TDBGrid& grid);

    // Counts with `sql` (a select count(*)) on an attachment of its own to the database.
    void Start(const std::string& location, const std::string& user, const std::string& sql,
               const std::vector<TFbParam>& params);
    bool Running() const;
    void Cancel();

    QLabel* const Label;
    QToolButton* const Button;
    TRowCounter* const Counter;

private:
    void Show();
    // Why the count failed, or nothing.
    void Finished(const QString& problem);

    QStatusBar& FStatusBar;
    gui::TDBGrid& FGrid;
    qint64 FFullCount = -1; // -1: not counted since the last opening
};
