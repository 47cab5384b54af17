/*
 * Tests a record against a table's column types, NOT NULL rules and keys by letting the server
 * convert its values in a select, so no row is written. The constructor reads the catalogue and
 * fills Columns_, NotNull_ and Keys_; Check and CheckConstants then convert a record in their two
 * ways and hand the result to Checked. A server error goes through FailNamed, which can add the
 * column. Records must come in file order, with a new object per load, since Checked remembers the
 * keys of accepted records and compares later ones with them.
 */
#include "Record_check.h"

#include "Catalogue.h"
#include "CatalogueTypes.h"
#include "FbClient.h"
#include "IBForwardQuery.h"
#include "IBPreparedStatement.h"
#include "Datloader_pump.h"
#include "Sql_values.h"

namespace datloader {

namespace {

using fbclient::QuoteName;

std::string NullRefused(const std::string& table, const std::string& column)
{
    return "validation error for column " + QuoteName(table) + "." + QuoteName(column) + ", value \"*** null ***\"";
}

// Whether an active trigger may set the record's values before the row is
// written (a NULL it replaces is no fault).
bool SetByTrigger(const TCatalogueRelation& relation, bool modify)
{
    for (const TCatalogueTrigger& trigger : relation.Triggers) {
        const std::string event = TriggerEventText(trigger.Type);
        // The event is searched for within the text, so a trigger on several events counts too;
        // one for updates matters when the load may update.
        if (trigger.Active && event.starts_with("BEFORE") &&
            (event.find("INSERT") != std::string::npos || (modify && event.find("UPDATE") != std::string::npos)))
            return true;
    }
    return false;
}

std::vector<std::string> Markers(size_t count) { return std::vector<std::string>(count, "?"); }

} // namespace

TRecordCheck::TRecordCheck(TIBDatabase& database, TIBTransaction& transaction, const std::string& table,
                           const std::vector<std::string>& columns, TOptions options)
    : Database_(database), Transaction_(transaction), Table_(table), Options_(options)
{
    Columns_ = OwnTypes(columns);
    // The database's own words for an unknown table or column.
    Convert_ = std::make_unique<TIBPreparedStatement>(Database_, Transaction_,
                                                      ConversionSelect(Table_, Columns_, Markers(Columns_.size())));
    const TCatalogueRelation relation = TCatalogue(Database_).Relation(Table_);
    ReadTable(relation);
    ReadKeys(relation);
    // Prepared again because ReadTable may have given columns a domain, which the first statement
    // was built without.
    Convert_ = std::make_unique<TIBPreparedStatement>(Database_, Transaction_,
                                                      ConversionSelect(Table_, Columns_, Markers(Columns_.size())));
}

TRecordCheck::~TRecordCheck() = default;

void TRecordCheck::ReadTable(const TCatalogueRelation& relation)
{
    // One such trigger lifts the NOT NULL test from the whole table, as which columns it sets is
    // not examined.
    const bool setByTrigger = SetByTrigger(relation, Options_.Modify);
    NotNull_.assign(Columns_.size(), false);
    for (const TCatalogueColumn& column : relation.Columns) {
        const TCatalogueDomain* domain = column.Domain.empty() ? nullptr : relation.FindDomain(column.Domain);
        const bool notNull = (column.NotNull || (domain && domain->NotNull)) && !column.Identity && !setByTrigger;
        size_t at = 0;
        while (at < Columns_.size() && Columns_[at].Name != column.Name)
            ++at;
        if (at < Columns_.size()) {
            NotNull_[at] = notNull;
            // Just a domain with a CHECK is passed on to the conversion; a domain's NOT NULL has
            // been weighed in notNull above.
            if (domain && !domain->CheckSource.empty())
                Columns_[at].Domain = domain->Name;
            continue;
        }
        const bool defaulted = !column.DefaultSource.empty() || (domain && !domain->DefaultSource.empty());
        // Raised before the first record, as an insert would lack the value whatever the record
        // holds. With Modify it is let pass: an update of an existing row need not touch the
        // column.
        if (notNull && !defaulted && column.ComputedSource.empty() && !Options_.Modify)
            throw EDataFileError(NullRefused(Table_, column.Name) + ": the column is NOT NULL without a default, "
                                 "and the records give it no value");
    }
}

void TRecordCheck::ReadKeys(const TCatalogueRelation& relation)
{
    if (Options_.Modify)
        return; // an update or insert changes the row a repeated key names
    for (const TCatalogueKey& key : relation.Keys) {
        if (key.Kind == "FOREIGN KEY")
            continue;
        TKey found{key.Name, {}, {}, {}};
        // Follows the key's column order, not the record's: with record columns A, B and key (B,
        // A), Positions is 1, 0, the order in which ReadKeysInTable selects.
        for (const std::string& column : key.Columns)
            for (size_t i = 0; i < Columns_.size(); ++i)
                if (Columns_[i].Name == column)
                    found.Positions.push_back(i);
        // A key column that the records leave out takes a value no check can know.
        if (found.Positions.size() == key.Columns.size())
            Keys_.push_back(std::move(found));
    }
    // A table emptied first has no rows to clash with, so InTable stays empty and Seen alone
    // decides.
    if (!Options_.Emptied)
        ReadKeysInTable();
}

void TRecordCheck::ReadKeysInTable()
{
    for (TKey& key : Keys_) {
        std::string columns;
        for (const size_t position : key.Positions)
            columns += (columns.empty() ? "" : ", ") + QuoteName(Columns_[position].Name);
        TIBForwardQuery rows(Database_, Transaction_, "select " + columns + " from " + QuoteName(Table_));
        std::vector<size_t> inRow(key.Positions.size());
        // The select returns the key's columns alone, so their places are 0, 1, 2 and so on, not
        // those in Positions.
        for (size_t i = 0; i < inRow.size(); ++i)
            inRow[i] = i;
        std::vector<TRow> chunk;
        for (bool more = true; more;) {
            more = rows.Fetch(1000, chunk);
            // Runs after the last Fetch too, so a final short chunk is kept. A row with a NULL in
            // the key adds an empty text, which Checked does not look up.
            for (const TRow& row : chunk)
                key.InTable.insert(KeyText(row, inRow));
        }
    }
}

std::string TRecordCheck::Check(const TRow& values)
{
    TRow converted;
    try {
        converted = Convert_->SelectOne(values);
    } catch (const EIBInterBaseError&) {
        // Does not return, so Checked is not reached with an unconverted row.
        FailNamed(values);
    }
    return Checked(converted);
}

std::string TRecordCheck::CheckConstants(const std::vector<std::string>& constants)
{
    TRow converted;
    try {
        // The constants are part of the statement's text, so it is prepared anew for this record
        // and run without parameters.
        converted = TIBPreparedStatement(Database_, Transaction_, ConversionSelect(Table_, Columns_, constants))
                        .SelectOne({});
    } catch (const EIBInterBaseError&) {
        TRow values;
        for (const std::string& constant : constants)
            values.push_back(ConstantValue(constant));
        FailNamed(values);
    }
    return Checked(converted);
}

void TRecordCheck::FailNamed(const TRow& values)
{
    try {
        // Raises the exception now being handled, so the call must come from within a catch block;
        // outside one, this ends the program.
        throw;
    } catch (const EIBInterBaseError& error) {
        if (!IsUnnamedValueFault(error.what()))
            throw;
        throw NamedValueError(error, Table_, RefusedColumn(Database_, Transaction_, Table_, Columns_, values));
    }
}

std::string TRecordCheck::Checked(const TRow& converted)
{
    for (size_t i = 0; i < Columns_.size(); ++i)
        if (NotNull_[i] && converted.at(i).Null)
            throw EDataFileError(NullRefused(Table_, Columns_[i].Name));
    std::vector<std::string> texts;
    for (const TKey& key : Keys_) {
        texts.push_back(KeyText(converted, key.Positions));
        if (texts.back().empty())
            continue; // a NULL in a unique key repeats nothing
        const bool inTable = key.InTable.contains(texts.back());
        if (inTable || key.Seen.contains(texts.back()))
            return "its value of key " + key.Name + " (" + KeyShown(key, converted) + ") is " +
                   (inTable ? "already in the table" : "the same as an earlier record's") + ": the load skips it";
    }
    // Entered after the record has passed all its keys: one skipped for its second key will not be
    // in the table, so its first key's value must stay free for a later record.
    for (size_t i = 0; i < Keys_.size(); ++i)
        if (!texts[i].empty())
            Keys_[i].Seen.insert(texts[i]);
    return {};
}

std::string TRecordCheck::KeyText(const TRow& row, const std::vector<size_t>& positions)
{
    std::string text;
    for (const size_t position : positions) {
        const TFieldValue& value = row.at(position);
        if (value.Null)
            return {};
        // The length in front keeps values apart: ab and c give 2:ab1:c, a and bc give 1:a2:bc. An
        // empty string gives 0:, so it differs from the empty text that stands for NULL.
        text += std::to_string(value.Data.size()) + ":" + value.Data;
    }
    return text;
}

std::string TRecordCheck::KeyShown(const TKey& key, const TRow& row) const
{
    std::string shown;
    for (const size_t position : key.Positions)
        shown += (shown.empty() ? "" : ", ") + QuoteName(Columns_[position].Name) + " = " + row.at(position).Data;
    return shown;
}

} // namespace datloader
