#pragma once
// The rows of a data set, kept close to their size: fetched rows as the
// bytes the server sent (numbers, dates and times in binary, texts with a
// length), in blocks of rows with offsets, no heap block per cell. A value
// becomes display text only when it is asked for. Rows that were edited or
// inserted are kept as text rows beside them.

#include "DBValues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a column's cells are kept.
enum class TCellKind : std::uint8_t {
    Empty,      // nothing kept (binary BLOBs, arrays, types without a text form)
    Text,       // the bytes of the text
    Int16, Int32, Int64,   // scaled integers
    Float, Double,
    Boolean,
    Date, Time, Timestamp, // the server's encodings
};

struct TCellFormat {
    TCellKind Kind = TCellKind::Empty;
    int Scale = 0;          // of the integers: -2 shows 1250 as "12.50"
};

// Formats a scaled integer exactly: 1250 with scale -2 gives "12.50".
std::string FormatScaled(std::int64_t value, int scale);
// Bytes a cell of a fixed-size kind takes; 0 for Text and Empty.
std::size_t FixedCellSize(TCellKind kind);
// The display text of a fixed-size cell (bytes as the server sent them).
std::string FormatCell(const TCellFormat& format, const unsigned char* bytes);

class TRowStore {
public:
    // The formats of every column a row carries (hidden ones included).
    // Drops all rows.
    void SetFormats(std::vector<TCellFormat> formats);
    // Drops rows and formats and gives their memory back.
    void Clear();

    int Count() const { return FCount; }
    int ColumnCount() const { return static_cast<int>(FFormats.size()); }
    const std::vector<TCellFormat>& Formats() const { return FFormats; }

    // Appending a fetched row, one call per column in order.
    void BeginRow();
    void AddNull();
    void AddFixed(const unsigned char* bytes);   // FixedCellSize of the column's kind
    void AddText(const char* text, std::size_t size);
    void EndRow();

    bool IsNull(int row, int column) const;
    // Empty for NULL; `null`, when given, tells which.
    std::string Text(int row, int column, bool* null = nullptr) const;
    // Valid until a few more values were asked for, or the row changes.
    const TFieldValue& Value(int row, int column) const;
    // Every cell of the row as text.
    TRow Row(int row) const;

    // Edited and inserted rows are text rows. Value(row, column) of such a
    // row stays valid until the row changes.
    TRow& EditableRow(int row);
    void Replace(int row, TRow values);
    void Insert(int row, TRow values);
    void Erase(int row);

private:
    static constexpr std::uint32_t kEdited = 0x80000000u;
    static constexpr int kChunkBits = 10;
    static constexpr std::uint32_t kChunkRows = 1u << kChunkBits;

    struct TChunk {
        std::vector<unsigned char> Bytes;
        std::vector<std::uint32_t> Offsets;
    };
    // Where a cell's bytes are; null when the cell is NULL.
    struct TCell {
        const unsigned char* Bytes = nullptr;
        std::size_t Size = 0;
    };

    std::uint32_t Id(int row) const;
    void UseOrder();
    TCell Cell(std::uint32_t id, int column) const;
    std::string CellText(int column, TCell cell) const;

    std::vector<TCellFormat> FFormats;
    std::vector<std::uint8_t> FSizes;   // FixedCellSize of each column's kind
    std::vector<TChunk> FChunks;
    std::uint32_t FStored = 0;          // fetched rows kept in the chunks
    int FCount = 0;                     // rows in the data set's order
    std::vector<std::uint32_t> FOrder;  // position -> id, once rows were inserted or deleted...
    bool FOrdered = false;              // ...before that, the identity
    std::vector<TRow> FEdited;          // ids with kEdited set
    // The row being appended.
    std::size_t FRowStart = 0;
    int FColumn = 0;
    mutable std::array<TFieldValue, 16> FValues;
    mutable unsigned FNextValue = 0;
};
