/*
 * Posts and commits pending table edits, and carries the grid's current cell across a reopening by
 * row and column number.
 */
#include "TableEdits.h"

#include "Child_Datamodule.h"
#include "DBGrid.h"

#include <algorithm>

void CommitTableEdits(TChild_DataModule& session)
{
    TIBTable& table = *session.IBTable1;
    if (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert)
        table.Post();
    // Runs even when nothing was left to post, since earlier posts may still be uncommitted.
    if (session.IBTransaction_Basic->InTransaction())
        session.IBTransaction_Basic->Commit();
}

TGridPlace::TGridPlace(const gui::TDBGrid& grid)
    : FRow(grid.currentIndex().row()), FColumn(grid.currentIndex().column())
{
}

void TGridPlace::Restore(gui::TDBGrid& grid) const
{
    TDataSet* dataSet = grid.GridModel().DataSet();
    if (FRow < 0 || !dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    dataSet->MoveTo(FRow);
    // With five columns, a saved 7 becomes 4 and a saved -1 becomes 0.
    const int column = std::clamp(FColumn, 0, std::max(grid.ColumnCount() - 1, 0));
    grid.setCurrentIndex(grid.model()->index(dataSet->CurrentRow(), column));
}
