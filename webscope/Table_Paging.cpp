/*
 * Turns a request's page fields into a row window for a select, and the rows read into the fields
 * of the neighbouring pages. The order of calls matters: ReadFields sets page and bound,
 * PlanSelect chooses between reading from the bound and reading by position, PassLookBehindRow
 * runs on the opened rows, and NoteShownRows after they are shown. The methods that build links
 * then report what those calls left behind. Either plan asks for one row more than a page, which
 * tells whether another page lies beyond in the direction read.
 */
#include "Table_Paging.h"

#include "CatalogueTypes.h"
#include "DataSet.h"
#include "Web_Tools.h"

#include <algorithm>
#include <charconv>

namespace webscope {
namespace {

const TCatalogueKey* PrimaryKey(const TCatalogueRelation& table)
{
    for (const TCatalogueKey& key : table.Keys)
        if (key.Kind == "PRIMARY KEY")
            return &key;
    return nullptr;
}

const TCatalogueColumn* ColumnNamed(const TCatalogueRelation& table, const std::string& name)
{
    for (const TCatalogueColumn& column : table.Columns)
        if (column.Name == name)
            return &column;
    return nullptr;
}

// Whether each field named bounds exactly (see BoundsExactly).
bool EachBoundsExactly(const TCatalogueRelation& table, const std::vector<std::string>& fields)
{
    for (const std::string& name : fields) {
        const TCatalogueColumn* column = ColumnNamed(table, name);
        if (!column || !BoundsExactly(column->Type))
            return false;
    }
    return true;
}

bool DeclaredNotNull(const TCatalogueRelation& table, const TCatalogueColumn& column)
{
    const TCatalogueDomain* domain = table.FindDomain(column.Domain);
    return column.NotNull || (domain && domain->NotNull);
}

// Whether an active index on these fields, leading, runs in this direction.
bool IndexServes(const TCatalogueRelation& table, const std::vector<std::string>& fields, bool descending)
{
    // The fields must be the index's first columns in the same order: CITY, ID is served by an
    // index on CITY, ID, NAME but not by one on ID, CITY. The size test comes first because
    // std::equal reads as many columns as there are fields.
    for (const TCatalogueIndex& index : table.Indices)
        if (index.Active && index.Descending == descending && index.ExpressionSource.empty() &&
            index.Columns.size() >= fields.size() && std::equal(fields.begin(), fields.end(), index.Columns.begin()))
            return true;
    return false;
}

int FieldIndex(const TDataSet& rows, const std::string& name)
{
    for (int i = 0; i < rows.FieldCount(); ++i)
        if (rows.Fields(i).FieldName() == name)
            return i;
    return -1;
}

} // namespace

std::string BoundText(const TRow& Values)
{
    std::string text;
    for (const TFieldValue& value : Values) {
        // Each value writes at least one character, so empty text means the first value. O'Brien,
        // null and 7 become 'O''Brien',-,'7'.
        if (!text.empty())
            text += ',';
        if (value.Null) {
            text += '-';
            continue;
        }
        text += '\'';
        for (char c : value.Data)
            text.append(c == '\'' ? 2 : 1, c);
        text += '\'';
    }
    return text;
}

std::optional<TRow> ParseBoundText(std::string_view Text)
{
    TRow values;
    size_t at = 0;
    while (at < Text.size()) {
        // From the second value on, a comma must come first and is consumed here. A trailing comma
        // then finds no value and is refused below.
        if (!values.empty() && Text[at++] != ',')
            return std::nullopt;
        if (at < Text.size() && Text[at] == '-') {
            values.push_back({});
            ++at;
            continue;
        }
        if (at >= Text.size() || Text[at] != '\'')
            return std::nullopt;
        TFieldValue value{false, {}};
        for (++at;; ++at) {
            if (at >= Text.size())
                return std::nullopt;
            // A quote ends the value unless another follows; of a doubled pair the first is
            // skipped and the second stored.
            if (Text[at] == '\'' && (at + 1 >= Text.size() || Text[at + 1] != '\''))
                break;
            at += Text[at] == '\'' ? 1 : 0;
            value.Data += Text[at];
        }
        ++at;
        values.push_back(std::move(value));
    }
    if (values.empty())
        return std::nullopt;
    return values;
}

void TTablePaging::ReadFields(const TFieldReader& Field)
{
    const std::string pageText = Field("Page");
    const std::optional<std::uint64_t> page = PageNumber(pageText);
    FPage = page.value_or(1);
    FMalformed = !page && !pageText.empty();
    FBoundField.clear();
    FBoundText.clear();
    FBound.reset();
    // After is tried first and wins when both parse, but a bad Before still marks the request
    // malformed.
    for (const char* name : {"After", "Before"}) {
        std::string text = Field(name);
        std::optional<TRow> values = ParseBoundText(text);
        FMalformed = FMalformed || (!values && !text.empty());
        if (values && !FBound) {
            FBoundField = name;
            FBoundText = std::move(text);
            FBound = TOrderBound{FBoundField == "Before", std::move(*values)};
        }
    }
}

// A field's page number: a whole number from 1 on; none when it is not one.
std::optional<std::uint64_t> TTablePaging::PageNumber(const std::string& Text)
{
    // The cap keeps the row arithmetic in ReadByPosition within 64 bits for page sizes up to about
    // 18 million.
    constexpr std::uint64_t kLastPage = 1'000'000'000'000;
    std::uint64_t page = 0;
    auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), page);
    if (error != std::errc() || end != Text.data() + Text.size() || page < 1 || page > kLastPage)
        return std::nullopt;
    return page;
}

void TTablePaging::PlanSelect(TSelectBuilder& Select, const TCatalogueRelation& Table)
{
    FKeyNames.clear();
    FBackwards = false;
    // Without key order FKeyNames stays empty, so the neighbours' fields carry a page number and
    // no bound.
    if (!PlanKeyset(Select, Table)) {
        ReadByPosition(Select);
        return;
    }
    if (FBound && FBound->Values.size() != FKeyNames.size())
        FBound.reset(); // a bound of another sort: the page by its number
    // A page read by number still has the key order set, so its links can carry bounds again.
    if (!FBound && FPage > 1) {
        ReadByPosition(Select);
        return;
    }
    Select.Bound = FBound;
    FBackwards = FBound && FBound->Before;
    Select.Rows = TRowWindow{1, std::uint64_t(FPageSize) + 1};
}

// Orders the select by the sort field and the primary key where the engine
// can read that order from an index (or the sort field is the key itself)
// and each of those fields bounds exactly; else ordering by both would sort
// the whole table for every page, or skip and repeat rows, and the select
// keeps its order.
bool TTablePaging::PlanKeyset(TSelectBuilder& Select, const TCatalogueRelation& Table)
{
    const TCatalogueKey* key = PrimaryKey(Table);
    const TCatalogueColumn* sorted = Select.OrderFields.empty() ? nullptr : ColumnNamed(Table, Select.OrderFields[0]);
    if (!key)
        return false;
    std::vector<std::string> keyFields;
    // A sort field that is part of the key is not repeated: sorting by B with key A, B orders by
    // B, A.
    for (const std::string& name : key->Columns)
        if (!sorted || name != sorted->Name)
            keyFields.push_back(name);
    std::vector<std::string> order = Select.OrderFields;
    order.insert(order.end(), keyFields.begin(), keyFields.end());
    if (!EachBoundsExactly(Table, order))
        return false;
    if (!keyFields.empty() && !IndexServes(Table, order, Select.Direction == TSortDirection::Descending))
        return false;
    // Select is changed only after the last check, so a refusal leaves it as it came.
    Select.KeyFields = std::move(keyFields);
    if (sorted && DeclaredNotNull(Table, *sorted))
        Select.NotNullFields.push_back(sorted->Name);
    FKeyNames = std::move(order);
    return true;
}

void TTablePaging::ReadByPosition(TSelectBuilder& Select) const
{
    // With 50 rows a page, page 3 gives the window 101 to 151, the last being the extra row.
    const std::uint64_t first = (FPage - 1) * std::uint64_t(FPageSize) + 1;
    Select.Rows = TRowWindow{first, first + std::uint64_t(FPageSize)};
}

void TTablePaging::PassLookBehindRow(TDataSet& Rows)
{
    if (!FBackwards)
        return;
    // The page numbers follow what was found where rows came or went.
    FPreviousExists = Rows.RecordCount() > FPageSize;
    if (FPreviousExists) {
        Rows.Next();
        FPage = std::max<std::uint64_t>(FPage, 2);
    } else {
        // No more than a page of rows lies before the bound, so this is the first page whatever
        // number the request gave.
        FPage = 1;
    }
}

void TTablePaging::NoteShownRows(TDataSet& Rows, bool RowsLeft)
{
    // Relies on PassLookBehindRow having set FPreviousExists. With 50 rows a page and 51 read
    // backwards, rows 1 to 50 were shown; read forwards, rows 0 to 49. An empty result gives a
    // last row of -1, which RowValues turns into none.
    const int first = FBackwards && FPreviousExists ? 1 : 0;
    const int shown = std::min(Rows.RecordCount() - first, FPageSize);
    FFirstShown = RowValues(Rows, first);
    FLastShown = RowValues(Rows, first + shown - 1);
    // Read backwards, the bound row itself lies after the shown rows, so a next page exists if any
    // were shown.
    FNextExists = FBackwards ? shown > 0 : RowsLeft;
    if (!FBackwards)
        FPreviousExists = FPage > 1;
}

// The row's values of the sort and key fields; none without a key or row.
std::optional<TRow> TTablePaging::RowValues(TDataSet& Rows, int Row) const
{
    if (FKeyNames.empty() || Row < 0 || Row >= Rows.RecordCount())
        return std::nullopt;
    TRow values;
    for (const std::string& name : FKeyNames) {
        const int column = FieldIndex(Rows, name);
        if (column < 0)
            return std::nullopt;
        values.push_back(Rows.Value(Row, column));
    }
    return values;
}

std::string TTablePaging::ThisPageFields() const
{
    std::string fields = "Page=" + std::to_string(FPage);
    if (FBound)
        fields += "&" + FBoundField + "=" + URL_Encode(FBoundText);
    return fields;
}

std::optional<std::string> TTablePaging::PreviousPageFields() const
{
    if (!FPreviousExists)
        return std::nullopt;
    // FPage is at least 2 here: NoteShownRows requires it when reading forwards, PassLookBehindRow
    // raises it when reading backwards.
    const std::uint64_t page = FPage - 1;
    std::string fields = "Page=" + std::to_string(page);
    // The first page is read from the start.
    if (page > 1 && FFirstShown)
        fields += "&Before=" + URL_Encode(BoundText(*FFirstShown));
    return fields;
}

std::optional<std::string> TTablePaging::NextPageFields() const
{
    if (!FNextExists)
        return std::nullopt;
    std::string fields = "Page=" + std::to_string(FPage + 1);
    if (FLastShown)
        fields += "&After=" + URL_Encode(BoundText(*FLastShown));
    return fields;
}

} // namespace webscope
