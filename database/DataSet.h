#pragma once
// A data set: a list of fields and the rows of a result, read from the start
// as far as a reader asks, with a current row, an edit state and change
// notifications. The rows are kept compact (TRowStore) and become text as
// they are read. TIBQuery and TIBTable derive from it.

#include "DBFields.h"
#include "DataEvents.h"
#include "RowStore.h"

#include <memory>
#include <string>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // --- opening and closing
    void Open();
    // Closing drops a pending edit or insert (post it first to keep it).
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return FState; }

    // --- fields: built anew from each result when the data set opens
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField& Fields(int index) const;
    TField* FindField(const std::string& name) const; // case-insensitive
    TField& FieldByName(const std::string& name) const; // EDatabaseError when absent
    std::vector<std::string> FieldNames() const;
    // Forgets the field list of a closed data set; EDatabaseError when open.
    void ClearFields();

    // --- rows, 0-based. Rows arrive in chunks of BufferChunks() as readers ask.
    int RecordCount() const { return FRowBase + FRows.Count(); } // rows read so far
    bool AllFetched() const { return FAllFetched; }
    // Reads on until row `row` is there (or the result ends); true when it is.
    bool FetchTo(int row);
    void FetchAll();
    // The reference stays valid while a few more values are asked for.
    const TFieldValue& Value(int row, int column);
    std::string DisplayText(int row, int column);
    bool IsNull(int row, int column) { return Value(row, column).Null; }
    int BufferChunks() const { return FBufferChunks; }
    void SetBufferChunks(int rows);
    // Forward only: the rows held are dropped once the next chunk is read,
    // so reading to the end holds one chunk, not the whole result. Moving
    // back to a dropped row raises EDatabaseError; RecordCount still counts
    // every row read.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool uniDirectional);

    // --- the current row. CurrentRow is 0-based (-1 when empty); RecNo 1-based (0 when empty).
    int CurrentRow() const { return FCurrent; }
    void MoveTo(int row); // clamped to the rows that exist; posts a pending edit first
    int RecNo() const { return FCurrent + 1; }
    void SetRecNo(int recNo) { MoveTo(recNo - 1); }
    void First();
    void Prior();
    void Next();  // at the last row: stays there and sets Eof
    void Last();  // reads all rows
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty();

    // --- editing; a data set that cannot be modified raises EDatabaseError.
    virtual bool CanModify() const { return false; }
    void Edit();
    void Insert();  // a new empty row at the current position
    void Append();  // a new empty row after the last one
    void Post();    // writes the pending edit or insert; the state stays on error
    void Cancel();  // drops the pending edit or insert
    void Delete();  // deletes the current row (a pending insert is just dropped)
    bool Modified() const { return FModified; }

    // --- notifications
    [[nodiscard]] TSubscription Subscribe(TDataEventHandler handler) { return FEvents.Subscribe(std::move(handler)); }

protected:
    struct TFieldDef {
        std::string Name;
        TFieldType Type = TFieldType::ftUnknown;
        int Size = 0;
        int Scale = 0;
        bool Required = false;
        bool RawText = false; // text of character set NONE or OCTETS: its bytes as stored
    };
    // Runs the statement and returns the definitions of its fields. A row
    // delivered later may carry more values than fields (hidden columns).
    virtual std::vector<TFieldDef> InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Appends up to `count` rows; returns false once the result has ended.
    virtual bool InternalFetch(int count, TRowStore& rows) = 0;
    // InternalOpen gives it the formats of the rows' cells.
    TRowStore& RowStore() { return FRows; }
    // Write a change to the database. `oldRow` is the row as read (empty for
    // an insert); `newRow` may be updated with what the database stored.
    virtual void InternalPost(const TRow& oldRow, TRow& newRow);
    virtual void InternalDelete(const TRow& row);

    // For derived classes: notify listeners, check state.
    void Notify(TDataEvent event, int row = -1) const { FEvents.Notify(event, row); }
    void CheckActive() const;
    void CheckInactive() const;
    // Posts a pending edit or insert (as a move would); no-op in browse state.
    void CheckBrowseMode();
    // The current row's cells, for TField; setting one needs edit or insert state.
    friend class TField;
    const TFieldValue& ActiveValue(int column) const;
    std::string ActiveDisplayText(int column) const;
    void SetActiveValue(int column, TFieldValue value);

private:
    void SetState(TDataSetState state);
    void ResetContent();
    void StartInsert(int row);
    void SetCurrent(int row, bool bof, bool eof);
    void CheckRow(int row, int column);
    std::string DisplayTextAt(int row, int column) const;
    void FetchReplacingHeldRows();
    void CheckHeld(int row) const;

    TDataSetState FState = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> FFields;
    TRowStore FRows;
    int FRowBase = 0;      // the number of the first row held (above 0 only when forward only)
    bool FUniDirectional = false;
    bool FAllFetched = false;
    int FBufferChunks = 1000;
    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;
    TRow FOldRow;          // the row as read, while it is being edited
    bool FModified = false;
    TDataEvents FEvents;
};
