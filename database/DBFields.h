#pragma once
// Fields of a data set: the columns of its result, each reading and writing
// the value of the data set's current row.

#include "DBValues.h"

#include <cstdint>
#include <string>

class TDataSet;

const char* FieldTypeName(TFieldType type);

class TField {
public:
    TField(TDataSet& dataSet, int index, std::string name, TFieldType type, int size, int scale,
           bool required, bool rawText = false);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }          // 0-based position in the field list
    const std::string& FieldName() const { return FName; }
    const std::string& DisplayLabel() const { return FName; }
    TFieldType DataType() const { return FType; }
    int Size() const { return FSize; }            // characters for ftString, digits its storage holds for ftBCD, 0 otherwise
    int Scale() const { return FScale; }          // digits after the point for ftBCD
    bool Required() const { return FRequired; }   // declared NOT NULL
    // Text of character set NONE or OCTETS: its bytes as stored, in no character set.
    bool RawText() const { return FRawText; }
    bool IsBlob() const { return FType == TFieldType::ftMemo || FType == TFieldType::ftBlob; }

    // The current row's value (the row being edited or inserted, if any).
    const TFieldValue& Value() const;
    bool IsNull() const { return Value().Null; }
    // Empty for NULL; the text for a text BLOB; numbers with their scale;
    // ISO dates and times ("2024-02-29", "13:05:00", "2024-02-29 13:05:00.25");
    // "(BLOB)" for a binary BLOB.
    std::string DisplayText() const;
    std::string AsString() const { return DisplayText(); }
    std::int64_t AsInteger() const; // EDatabaseError when the value is not a whole number
    double AsFloat() const;

    // Setting a value needs the data set in edit or insert state. The text is
    // checked by the server when the row is posted.
    void SetAsString(const std::string& text);
    void SetAsInteger(std::int64_t value) { SetAsString(std::to_string(value)); }
    void Clear(); // set NULL

    std::string DisplayTextOf(const TFieldValue& value) const;

private:
    TDataSet& FDataSet;
    int FIndex;
    std::string FName;
    TFieldType FType;
    int FSize;
    int FScale;
    bool FRequired;
    bool FRawText;
};
