#pragma once
// The values that rows, statements and fields share: a column's type, one
// cell, a row of cells, and a statement parameter.

#include <string>
#include <vector>

enum class TFieldType {
    ftUnknown,
    ftString,   // CHAR, VARCHAR
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBCD,      // NUMERIC / DECIMAL with a scale: exact, shown with its digits after the point
    ftFloat,    // FLOAT, DOUBLE PRECISION
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime, // TIMESTAMP
    ftMemo,     // text BLOB
    ftBlob,     // binary BLOB (and arrays)
};

// One cell. Data holds the value in its canonical text form (the display
// text) for every type but ftBlob, where it holds nothing: binary BLOBs are
// read only when written.
struct TFieldValue {
    bool Null = true;
    std::string Data;

    bool operator==(const TFieldValue&) const = default;
};

using TRow = std::vector<TFieldValue>;

// A statement parameter. The value travels as text and the server converts
// it to the parameter's type; BLOB parameters are written as BLOBs; a raw
// one (a database key) is passed as the bytes it holds.
struct TFbParam {
    TFieldValue Value;
    bool Raw = false;
};
