/*
 * Holds the rows read so far, a current row and an edit state, and tells listeners of each step.
 * Derived classes supply the Internal functions that run the statement, deliver chunks and write
 * changes. Readers go through FetchTo, which pulls chunks until the wanted row is there. Row
 * numbers count from the start of the result, so FRowBase is subtracted wherever FRows is indexed.
 * Moves and inserts first post a pending edit through CheckBrowseMode; if that throws, the current
 * row stays where it was.
 */
#include "DataSet.h"

#include "DBErrors.h"

#include <algorithm>
#include <exception>
#include <strings.h>

namespace {
// ActiveValue returns a reference to this when no current row is held, so it has to outlive the
// call.
const TFieldValue kNoValue{};
}

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // Derived classes have closed already; listeners only drop their pointers.
    Notify(TDataEvent::deDestroying);
}

// --- opening and closing

void TDataSet::Open()
{
    if (Active())
        return;
    // Runs before the field list and state are touched: if it throws, the data set is still
    // closed.
    std::vector<TFieldDef> defs = InternalOpen();
    FFields.clear();
    // FFields.size() is read before the new field is added, so the first field gets index 0.
    for (const TFieldDef& def : defs)
        FFields.push_back(std::make_unique<TField>(*this, static_cast<int>(FFields.size()), def.Name, def.Type,
                                                   def.Size, def.Scale, def.Required, def.RawText));
    // Has to precede the fetch: when that throws, Close would return at once on an inactive data
    // set and InternalClose would not run.
    FState = TDataSetState::dsBrowse;
    try {
        FAllFetched = !InternalFetch(FBufferChunks, FRows);
    } catch (...) {
        Close();
        throw;
    }
    FCurrent = RecordCount() == 0 ? -1 : 0;
    FBof = true;
    FEof = RecordCount() == 0;
    Notify(TDataEvent::deLayoutChange);
    Notify(TDataEvent::deStateChange);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // A failure of InternalClose is kept until the content is reset and the listeners are told,
    // then thrown again.
    std::exception_ptr error;
    try {
        InternalClose();
    } catch (...) {
        error = std::current_exception();
    }
    ResetContent();
    FState = TDataSetState::dsInactive;
    Notify(TDataEvent::deLayoutChange);
    Notify(TDataEvent::deStateChange);
    if (error)
        std::rethrow_exception(error);
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::ResetContent()
{
    // Destroys the TField objects; references from Fields or FindField end here.
    FFields.clear();
    FRows.Clear();
    FRowBase = 0;
    FAllFetched = false;
    FCurrent = -1;
    FBof = FEof = true;
    FOldRow.clear();
    FModified = false;
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
}

// --- fields

TField& TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError("Field index out of range: " + std::to_string(index));
    return *FFields[index];
}

TField* TDataSet::FindField(const std::string& name) const
{
    for (const auto& field : FFields)
        if (strcasecmp(field->FieldName().c_str(), name.c_str()) == 0)
            return field.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const
{
    if (TField* field = FindField(name))
        return *field;
    throw EDatabaseError("Field '" + name + "' not found");
}

std::vector<std::string> TDataSet::FieldNames() const
{
    std::vector<std::string> names;
    for (const auto& field : FFields)
        names.push_back(field->FieldName());
    return names;
}

void TDataSet::ClearFields()
{
    CheckInactive();
    FFields.clear();
}

// --- rows

bool TDataSet::FetchTo(int row)
{
    // With 1000 rows held and full chunks of 1000, asking for row 2500 reads two more chunks.
    // Active() is tested each round because a listener may close the data set when told of new
    // rows.
    while (row >= RecordCount() && Active() && !FAllFetched) {
        int first = RecordCount();
        if (FUniDirectional)
            FetchReplacingHeldRows();
        else if (!InternalFetch(FBufferChunks, FRows))
            FAllFetched = true;
        if (RecordCount() > first)
            Notify(TDataEvent::deRowsFetched, first);
    }
    // In a forward-only data set a dropped row gives false, though RecordCount still counts it.
    return row >= FRowBase && row < RecordCount();
}

void TDataSet::FetchReplacingHeldRows()
{
    // The rows held go once the next ones are there; the last row stays when there are none.
    TRowStore next;
    // InternalOpen gave the cell formats to FRows, so the new store needs them before it is
    // filled.
    next.SetFormats(FRows.Formats());
    if (!InternalFetch(FBufferChunks, next))
        FAllFetched = true;
    if (next.Count() == 0)
        return;
    // Needs the old count, so it comes before the move. With base 0 and 1000 rows held, the base
    // becomes 1000 and row 1000 is at index 0 of the new store.
    FRowBase += FRows.Count();
    FRows = std::move(next);
}

void TDataSet::SetUniDirectional(bool uniDirectional) { FUniDirectional = uniDirectional; }

void TDataSet::CheckHeld(int row) const
{
    if (row < FRowBase)
        throw EDatabaseError("Row " + std::to_string(row) +
                             " was dropped: this data set reads forward only and keeps no row it has passed");
}

void TDataSet::FetchAll()
{
    // The row just past the count is not there yet, so each call reads at least one chunk.
    while (Active() && !FAllFetched)
        FetchTo(RecordCount());
}

void TDataSet::CheckRow(int row, int column)
{
    if (!FetchTo(row))
        throw EDatabaseError("Row " + std::to_string(row) + " does not exist");
    if (column < 0 || column >= FieldCount())
        throw EDatabaseError("Field index out of range: " + std::to_string(column));
}

const TFieldValue& TDataSet::Value(int row, int column)
{
    CheckRow(row, column);
    return FRows.Value(row - FRowBase, column);
}

std::string TDataSet::DisplayText(int row, int column)
{
    CheckRow(row, column);
    return DisplayTextAt(row, column);
}

std::string TDataSet::DisplayTextAt(int row, int column) const
{
    bool null = true;
    std::string text = FRows.Text(row - FRowBase, column, &null);
    // A null blob keeps the text the row store gives for null.
    if (!null && FFields[column]->DataType() == TFieldType::ftBlob)
        return "(BLOB)";
    return text;
}

void TDataSet::SetBufferChunks(int rows) { FBufferChunks = std::max(1, rows); }

// --- the current row

void TDataSet::SetCurrent(int row, bool bof, bool eof)
{
    // Position and flags are stored before the notice, so a listener already reads the new ones.
    // If only the flags change, no notice goes out.
    bool moved = row != FCurrent;
    FCurrent = row;
    FBof = bof;
    FEof = eof;
    if (moved)
        Notify(TDataEvent::deRecordMove, FCurrent);
}

void TDataSet::MoveTo(int row)
{
    CheckActive();
    CheckBrowseMode();
    row = std::max(row, 0);
    CheckHeld(row);
    FetchTo(row);
    // With 10 rows, MoveTo(50) ends at row 9. With none, the result is -1 and both Bof and Eof are
    // set.
    row = std::min(row, RecordCount() - 1);
    SetCurrent(row, row < 0, row < 0);
}

void TDataSet::First()
{
    MoveTo(0);
    // MoveTo clears the flag when there is a row, so it is set afterwards.
    FBof = true;
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (FCurrent > 0) {
        CheckHeld(FCurrent - 1);
        SetCurrent(FCurrent - 1, false, false);
    }
    else
        FBof = true;
}

void TDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    // On an empty result FCurrent is -1, row 0 is not found and Eof is set.
    if (FetchTo(FCurrent + 1))
        SetCurrent(FCurrent + 1, false, false);
    else
        FEof = true;
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    FetchAll();
    SetCurrent(RecordCount() - 1, RecordCount() == 0, true);
}

bool TDataSet::IsEmpty()
{
    return !Active() || !FetchTo(0);
}

// --- editing

const TFieldValue& TDataSet::ActiveValue(int column) const
{
    // A forward-only data set can drop the current row when a reader asks for later ones; the
    // default value is returned then.
    if (FCurrent < FRowBase || FCurrent < 0 || FCurrent >= RecordCount())
        return kNoValue;
    return FRows.Value(FCurrent - FRowBase, column);
}

std::string TDataSet::ActiveDisplayText(int column) const
{
    if (FCurrent < FRowBase || FCurrent < 0 || FCurrent >= RecordCount())
        return {};
    return DisplayTextAt(FCurrent, column);
}

void TDataSet::SetActiveValue(int column, TFieldValue value)
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    TRow& row = FRows.EditableRow(FCurrent - FRowBase);
    // A row may hold fewer cells than the column needs: setting column 3 in a row of 2 cells grows
    // it to 4.
    if (static_cast<int>(row.size()) <= column)
        row.resize(column + 1);
    row[column] = std::move(value);
    FModified = true;
    Notify(TDataEvent::deDataChange, FCurrent);
}

void TDataSet::SetState(TDataSetState state)
{
    if (state == FState)
        return;
    FState = state;
    Notify(TDataEvent::deStateChange);
}

static void CheckModify(const TDataSet& dataSet)
{
    if (!dataSet.CanModify())
        throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState != TDataSetState::dsBrowse)
        return;
    CheckModify(*this);
    if (IsEmpty()) {
        StartInsert(0);
        return;
    }
    // Copied before a value can change: Post hands it to InternalPost as the row as read, and
    // Cancel puts it back.
    FOldRow = FRows.Row(FCurrent - FRowBase);
    FModified = false;
    SetState(TDataSetState::dsEdit);
}

void TDataSet::StartInsert(int row)
{
    FRows.Insert(row - FRowBase, TRow(FFields.size()));
    FOldRow.clear();
    FModified = false;
    FCurrent = -1; // the new row is always a move
    // Listeners hear of the new row before they hear that it is current.
    Notify(TDataEvent::deRowInserted, row);
    SetCurrent(row, false, false);
    SetState(TDataSetState::dsInsert);
}

void TDataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    CheckModify(*this);
    // With row 3 current, the new row becomes 3 and the former one 4; an empty data set inserts at
    // 0.
    StartInsert(std::max(FCurrent, 0));
}

void TDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    CheckModify(*this);
    // Without this RecordCount would be just the rows read so far, and the new row would land in
    // the middle of the result.
    FetchAll();
    StartInsert(RecordCount());
}

void TDataSet::Post()
{
    // An edit that set no value is ended without a write; an insert is written even when
    // untouched.
    if (FState == TDataSetState::dsEdit && !FModified) {
        FOldRow.clear();
        SetState(TDataSetState::dsBrowse);
        return;
    }
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    // If this throws, the old row and the state are untouched, so the edit can be corrected or
    // cancelled. The stored row itself is passed, so what InternalPost updates is what readers
    // see.
    InternalPost(FOldRow, FRows.EditableRow(FCurrent - FRowBase));
    FOldRow.clear();
    FModified = false;
    Notify(TDataEvent::deDataChange, FCurrent);
    SetState(TDataSetState::dsBrowse);
}

void TDataSet::Cancel()
{
    if (FState == TDataSetState::dsEdit) {
        FRows.Replace(FCurrent - FRowBase, std::move(FOldRow));
        FOldRow.clear();
        FModified = false;
        Notify(TDataEvent::deDataChange, FCurrent);
        SetState(TDataSetState::dsBrowse);
    } else if (FState == TDataSetState::dsInsert) {
        int row = FCurrent;
        FRows.Erase(row - FRowBase);
        FModified = false;
        // Set directly, as SetState would send its notice before those about the removed row and
        // the move.
        FState = TDataSetState::dsBrowse;
        Notify(TDataEvent::deRowDeleted, row);
        int current = std::min(row, RecordCount() - 1);
        // Not -1, which is the real position when no row is left and would suppress the notice.
        FCurrent = -2; // force the move notice
        SetCurrent(current, current < 0, current < 0);
        Notify(TDataEvent::deStateChange);
    }
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // Puts the values of a pending edit back, so InternalDelete gets the row as read.
    Cancel();
    if (IsEmpty())
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    CheckModify(*this);
    int row = FCurrent;
    // The database goes first: if it refuses, the row stays in the store.
    InternalDelete(FRows.Row(row - FRowBase));
    FRows.Erase(row - FRowBase);
    Notify(TDataEvent::deRowDeleted, row);
    // The row after the deleted one may not be read yet: with 1000 rows held and row 999 deleted,
    // this fetches the one that takes its number.
    FetchTo(row);
    int current = std::min(row, RecordCount() - 1);
    FCurrent = -2; // force the move notice
    SetCurrent(current, current < 0, current < 0);
}

void TDataSet::CheckBrowseMode()
{
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        Post();
}

// A derived class whose CanModify returns true has to override this and InternalDelete, or posting
// and deleting raise this error.
void TDataSet::InternalPost(const TRow&, TRow&) { throw EDatabaseError("Cannot modify a read-only dataset"); }

void TDataSet::InternalDelete(const TRow&) { throw EDatabaseError("Cannot modify a read-only dataset"); }
