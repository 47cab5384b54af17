#pragma once
// Table mode's edits and the grid's place across a reopening of its data
// set: what was posted is committed, never rolled back by a reopening, and
// the grid comes back to the row and column it was on.

class TChild_DataModule;

namespace gui {
class TDBGrid;
}

// Posts the table's open edit or insert, then commits what table mode posted.
// An error (a row the database refuses) propagates with the edit kept.
void CommitTableEdits(TChild_DataModule& session);

// The grid's current row and column, taken before its data set reopens.
class TGridPlace {
public:
    explicit TGridPlace(const gui::TDBGrid& grid);
    // Moves the reopened data set to the row (or its last one) and the grid to the column.
    void Restore(gui::TDBGrid& grid) const;

private:
    int FRow;
    int FColumn;
};
