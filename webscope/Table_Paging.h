#pragma once
// Pages of a table's rows in its sort. Where the table has a primary key, a
// page is read after the last row of the page before it (Next) or before the
// first row of the page after it (Previous), so a late page costs no more
// than the first; a page named by its number alone, or of a table without a
// primary key, or in a sort that no index serves with the key, or on a field
// that cannot bound exactly (BoundsExactly), is read by position.

#include "SelectBuilder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDataSet;
struct TCatalogueRelation;

namespace webscope {

// A row's bound values as one field's text: each value in single quotes
// (its quotes doubled), or - for a null, separated by commas.
std::string BoundText(const TRow& Values);
// Nothing when Text is not such a list.
std::optional<TRow> ParseBoundText(std::string_view Text);

class TTablePaging {
public:
    using TFieldReader = std::function<std::string(std::string_view)>;

    explicit TTablePaging(int PageSize = 0) : FPageSize(PageSize) {}

    std::uint64_t Page() const { return FPage; }
    // The page's fields: Page, and After or Before (a bound row's values).
    void ReadFields(const TFieldReader& Field);
    // Whether a field read was given but is not of its kind (a page number
    // from 1 on, a list of bound values); the page then starts from the first.
    bool MalformedFields() const { return FMalformed; }
    // Limits the select, already sorted, to this page's rows and one more.
    void PlanSelect(TSelectBuilder& Select, const TCatalogueRelation& Table);
    // Once the rows are open: read backwards, the first one only tells
    // whether a previous page exists, and is passed.
    void PassLookBehindRow(TDataSet& Rows);
    // Once the rows are shown: the bounds of the pages beside this one.
    void NoteShownRows(TDataSet& Rows, bool RowsLeft);

    // The query-string fields of this page and its neighbours; none when
    // there is no such page.
    std::string ThisPageFields() const;
    std::optional<std::string> PreviousPageFields() const;
    std::optional<std::string> NextPageFields() const;

private:
    static std::optional<std::uint64_t> PageNumber(const std::string& Text);
    bool PlanKeyset(TSelectBuilder& Select, const TCatalogueRelation& Table);
    std::optional<TRow> RowValues(TDataSet& Rows, int Row) const;
    void ReadByPosition(TSelectBuilder& Select) const;

    int FPageSize;
    std::uint64_t FPage = 1;
    bool FMalformed = false;
    std::string FBoundField;   // "After" or "Before", as the request named it
    std::string FBoundText;
    std::optional<TOrderBound> FBound;
    std::vector<std::string> FKeyNames; // the sort field, then the key fields
    bool FBackwards = false;   // rows read before the bound
    bool FPreviousExists = false;
    std::optional<TRow> FFirstShown;
    std::optional<TRow> FLastShown;
    bool FNextExists = false;
};

} // namespace webscope
