/*
 * Builds the DDL text of a data type, with its sizes, from one row of field metadata. A query puts
 * kTypeColumns after its own columns and TypeJoins after its from clause, then passes each row to
 * ReadType with the index where the type's columns begin. ReadType takes the base name from
 * BaseTypeText, adds array bounds through a second query on the same read, and settles character
 * set and collation last. Sizes that don't apply to a type keep their zero.
 */
#include "CatalogueFieldType.h"

#include "CatalogueRead.h"

// The query must alias RDB$FIELDS as f; cs and co come from TypeJoins. The length is the count of
// characters where the engine stores one, else the field length in bytes.
const char* const kTypeColumns =
    "f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
    "coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), f.RDB$SEGMENT_LENGTH, f.RDB$DIMENSIONS, "
    "f.RDB$FIELD_NAME, cs.RDB$CHARACTER_SET_NAME, cs.RDB$DEFAULT_COLLATE_NAME, co.RDB$COLLATION_NAME";

namespace {

// Offsets from `first`, in the order of kTypeColumns. Whoever adds or moves a column in one must
// do the same in the other, or cells are read under the wrong meaning.
enum TTypeColumn { tcType, tcSubType, tcPrecision, tcScale, tcLength, tcSegment, tcDimensions, tcField,
                   tcCharacterSet, tcDefaultCollation, tcCollation };

// The engine's codes of the stored types.
enum TStoredType {
    stSmallint = 7, stInteger = 8, stFloat = 10, stDate = 12, stTime = 13, stChar = 14, stBigint = 16,
    stBoolean = 23, stDouble = 27, stTimestamp = 35, stVarchar = 37, stCString = 40, stBlob = 261,
};

std::string Parenthesised(const std::string& name, int a) { return name + "(" + std::to_string(a) + ")"; }

// NUMERIC and DECIMAL keep their precision and scale; plain integers none.
std::string ExactNumericText(int type, int subType, TCatalogueType& t)
{
    // Only sub type 0 without a scale is a plain integer. With a scale it is written as NUMERIC
    // below, so that the digits after the point aren't lost.
    if (subType == 0 && t.Scale == 0) {
        t.Precision = 0;
        return type == stSmallint ? "SMALLINT" : type == stInteger ? "INTEGER" : "BIGINT";
    }
    // Without a stored precision, the digits that the storage can hold in full are used: a
    // SMALLINT with scale 2 and sub type 0 becomes "NUMERIC(4, 2)".
    if (t.Precision == 0)
        t.Precision = type == stSmallint ? 4 : type == stInteger ? 9 : 18;
    return std::string(subType == 2 ? "DECIMAL" : "NUMERIC") + "(" + std::to_string(t.Precision) + ", " +
           std::to_string(t.Scale) + ")";
}

// The type's name with its sizes, without character set or array bounds.
// Sets the sizes that apply to the type.
std::string BaseTypeText(const TRow& row, size_t first, TCatalogueType& t)
{
    int type = CellInt(row, first + tcType);
    int subType = CellInt(row, first + tcSubType);
    if (type == stChar || type == stVarchar || type == stCString)
        t.Length = CellInt(row, first + tcLength);
    if (type == stSmallint || type == stInteger || type == stBigint) {
        t.Precision = CellInt(row, first + tcPrecision);
        // The catalogue stores the scale as a negative power of ten, so -2 becomes 2 digits after
        // the point.
        t.Scale = -CellInt(row, first + tcScale);
    }
    switch (type) {
    case stSmallint:
    case stInteger:
    case stBigint: return ExactNumericText(type, subType, t);
    case stFloat: return "FLOAT";
    case stDouble: return "DOUBLE PRECISION";
    case stDate: return "DATE";
    case stTime: return "TIME";
    case stTimestamp: return "TIMESTAMP";
    case stBoolean: return "BOOLEAN";
    case stChar: return Parenthesised("CHAR", t.Length);
    case stVarchar: return Parenthesised("VARCHAR", t.Length);
    case stCString: return Parenthesised("CSTRING", t.Length);
    case stBlob:
        // Sub type 1 is written by name, others by number: sub type 0 with segment 80 gives "BLOB
        // SUB_TYPE 0 SEGMENT SIZE 80".
        return "BLOB SUB_TYPE " + (subType == 1 ? std::string("TEXT") : std::to_string(subType)) +
               " SEGMENT SIZE " + std::to_string(CellInt(row, first + tcSegment));
    // A code not listed above stays visible in the text instead of stopping the whole read.
    default: return "UNKNOWN TYPE " + std::to_string(type);
    }
}

bool HoldsText(const TRow& row, size_t first)
{
    int type = CellInt(row, first + tcType);
    return type == stChar || type == stVarchar || type == stCString ||
           (type == stBlob && CellInt(row, first + tcSubType) == 1);
}

// "[5]" or "[2:5, 3]": the lower bound is written where it is not 1.
std::string ArrayBounds(TCatalogueRead& read, const std::string& field)
{
    std::string text;
    for (const TRow& row : read.Rows("select RDB$LOWER_BOUND, RDB$UPPER_BOUND from RDB$FIELD_DIMENSIONS "
                                     "where RDB$FIELD_NAME = ? order by RDB$DIMENSION",
                                     {field})) {
        text += text.empty() ? "[" : ", ";
        // A NULL lower bound counts as 1 and is therefore left out, like a stored 1.
        int lower = CellInt(row, 0, 1);
        if (lower != 1)
            text += std::to_string(lower) + ":";
        text += std::to_string(CellInt(row, 1));
    }
    return text.empty() ? text : text + "]";
}

} // namespace

std::string TypeJoins(const std::string& collationId)
{
    // Left joins keep the rows of types that have no character set. Collation ids are numbered
    // within a character set, so both ids must match. `collationId` is pasted in as SQL, so it
    // must be an expression valid in the caller's query.
    return " left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID"
           " left join RDB$COLLATIONS co on co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID"
           " and co.RDB$COLLATION_ID = " +
           collationId;
}

TCatalogueType ReadType(TCatalogueRead& read, const TRow& row, size_t first, const std::string& databaseCharacterSet)
{
    TCatalogueType t;
    t.Text = BaseTypeText(row, first, t);
    // Only arrays cost the additional query for their bounds.
    if (CellInt(row, first + tcDimensions) > 0)
        t.Text += ArrayBounds(read, CellText(row, first + tcField));
    if (HoldsText(row, first)) {
        std::string characterSet = CellText(row, first + tcCharacterSet);
        std::string collation = CellText(row, first + tcCollation);
        // A collation is recorded only if it isn't the character set's default; one that the join
        // didn't find reads as empty.
        if (collation != CellText(row, first + tcDefaultCollation))
            t.Collation = collation;
        // A collation belongs to its character set, so naming one brings in the other even when
        // the set is the database's default. With a default of UTF8, a UTF8 column collated
        // UNICODE_CI records both, while one with the default collation records neither.
        if (characterSet != databaseCharacterSet || !t.Collation.empty())
            t.CharacterSet = characterSet;
    }
    return t;
}
