/*
 * Gives typed access to one column of a data set's current row. A field stores only its
 * description and index; Value and the setters go through the data set, so the same field follows
 * the cursor from row to row. Numbers are parsed from the cell's text on each call.
 */
#include "DBFields.h"

#include "DBErrors.h"
#include "DataSet.h"

#include <charconv>
#include <cmath>

const char* FieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString: return "String";
    case TFieldType::ftSmallint: return "Smallint";
    case TFieldType::ftInteger: return "Integer";
    case TFieldType::ftLargeint: return "Largeint";
    case TFieldType::ftBCD: return "BCD";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftBoolean: return "Boolean";
    case TFieldType::ftDate: return "Date";
    case TFieldType::ftTime: return "Time";
    case TFieldType::ftDateTime: return "DateTime";
    case TFieldType::ftMemo: return "Memo";
    case TFieldType::ftBlob: return "Blob";
    case TFieldType::ftUnknown: break;
    }
    return "Unknown";
}

TField::TField(TDataSet& dataSet, int index, std::string name, TFieldType type, int size, int scale,
               bool required, bool rawText)
    : FDataSet(dataSet), FIndex(index), FName(std::move(name)), FType(type), FSize(size), FScale(scale),
      FRequired(required), FRawText(rawText)
{
}

const TFieldValue& TField::Value() const { return FDataSet.ActiveValue(FIndex); }

std::string TField::DisplayText() const { return FDataSet.ActiveDisplayText(FIndex); }

std::string TField::DisplayTextOf(const TFieldValue& value) const
{
    if (value.Null)
        return {};
    // A binary BLOB's cell carries no data, so a placeholder stands in for it.
    if (FType == TFieldType::ftBlob)
        return "(BLOB)";
    return value.Data;
}

std::int64_t TField::AsInteger() const
{
    const TFieldValue& value = Value();
    // NULL reads as 0 here and in AsFloat; only IsNull tells the two apart.
    if (value.Null)
        return 0;
    const std::string& text = value.Data;
    std::int64_t result = 0;
    // Parsing as an integer first keeps large values exact, which a double can't do beyond 2^53.
    // Text such as "12.00" stops at the point and goes on to the floating point path, which yields
    // 12.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error == std::errc() && end == text.data() + text.size())
        return result;
    double number = AsFloat();
    // The limit lies just under 2^63, about 9.22e18, so the cast can't overflow. Infinity and NaN
    // fail the test too, and 12.5 is refused for its fraction.
    if (std::trunc(number) == number && std::fabs(number) < 9.2e18)
        return static_cast<std::int64_t>(number);
    throw EDatabaseError("'" + text + "' is not a valid integer value for field " + FName);
}

double TField::AsFloat() const
{
    const TFieldValue& value = Value();
    if (value.Null)
        return 0;
    const std::string& text = value.Data;
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number; leading blanks, a plus sign or trailing characters are
    // refused. The point is the decimal sign whatever the locale.
    if (error != std::errc() || end != text.data() + text.size())
        throw EDatabaseError("'" + value.Data + "' is not a valid floating point value for field " + FName);
    return number;
}

// Empty text is stored as a value and not as NULL; Clear is the way to set NULL.
void TField::SetAsString(const std::string& text) { FDataSet.SetActiveValue(FIndex, TFieldValue{false, text}); }

void TField::Clear() { FDataSet.SetActiveValue(FIndex, TFieldValue{}); }
