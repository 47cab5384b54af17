/*
 * Finds and names the column whose value the server refused, by having the server cast values
 * without writing them. IsUnnamedValueFault tells whether an error is of this kind, RefusedColumn
 * tries the values one at a time with ConversionSelect, and NamedValueError puts the column found
 * into the message.
 */
#include "ConversionSelect.h"

#include "FbClient.h"
#include "IBPreparedStatement.h"

using fbclient::QuoteName;

namespace {

// The lines by which the server reports a value it cannot take, without
// naming its column; the most telling first.
const char* const kValueFaults[] = {"conversion error from string", "Cannot transliterate character",
                                    "Malformed string", "arithmetic exception, numeric overflow",
                                    "validation error for CAST"};
const std::string kCastValidation = "validation error for CAST";

// Where in `message` the line of a value fault starts, or npos.
size_t ValueFaultLine(const std::string& message)
{
    // The order of the list outranks the order of lines in the message. A match counts only at the
    // start of a line, so the same words quoted inside a line are passed over.
    for (const char* fault : kValueFaults) {
        for (size_t at = message.find(fault); at != std::string::npos; at = message.find(fault, at + 1))
            if (at == 0 || message[at - 1] == '\n')
                return at;
    }
    return std::string::npos;
}

} // namespace

std::string ConversionSelect(const std::string& table, const std::vector<TConversionColumn>& columns,
                             const std::vector<std::string>& values)
{
    std::string casts;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string target = columns[i].Domain.empty()
                                       ? "type of column " + QuoteName(table) + "." + QuoteName(columns[i].Name)
                                       : QuoteName(columns[i].Domain);
        // values.at throws std::out_of_range when there are fewer values than columns.
        casts += (i == 0 ? "cast(" : ", cast(") + values.at(i) + " as " + target + ")";
    }
    // RDB$DATABASE holds exactly one row, so the casts are evaluated once.
    return "select " + casts + " from RDB$DATABASE";
}

std::vector<TConversionColumn> OwnTypes(const std::vector<std::string>& columns)
{
    std::vector<TConversionColumn> typed;
    for (const std::string& name : columns)
        typed.push_back({name, {}});
    return typed;
}

std::string ConversionSelect(const std::string& table, const std::vector<std::string>& columns,
                             const std::vector<std::string>& values)
{
    return ConversionSelect(table, OwnTypes(columns), values);
}

bool IsUnnamedValueFault(const std::string& message) { return ValueFaultLine(message) != std::string::npos; }

std::string RefusedColumn(TIBDatabase& database, TIBTransaction& transaction, const std::string& table,
                          const std::vector<TConversionColumn>& columns, const TRow& values)
{
    for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
        // NULL converts to every type, so testing it would only cost a statement. With a domain it
        // must still be tried, as the domain may forbid NULL.
        if (values[i].Null && columns[i].Domain.empty())
            continue;
        try {
            // A select with a single cast leaves no doubt which column failed. This costs up to
            // one statement for each column, so it suits the path after an error, not each insert.
            TIBPreparedStatement(database, transaction, ConversionSelect(table, {columns[i]}, {"?"}))
                .SelectOne({values[i]});
        } catch (const EIBInterBaseError&) {
            return columns[i].Name;
        }
    }
    return {};
}

EIBInterBaseError NamedValueError(const EIBInterBaseError& error, const std::string& table, const std::string& column)
{
    std::string message = error.what();
    const size_t at = ValueFaultLine(message);
    // Without a column or a known fault line there is nothing to name, and the error goes back
    // unchanged.
    if (column.empty() || at == std::string::npos)
        return error;
    // "validation error for CAST, value 5" becomes "validation error for column "T"."C", value 5";
    // other faults only get a prefix, as in "C: conversion error from string".
    if (message.compare(at, kCastValidation.size(), kCastValidation) == 0)
        message.replace(at, kCastValidation.size(),
                        "validation error for column " + QuoteName(table) + "." + QuoteName(column));
    else
        message.insert(at, column + ": ");
    // The message drops one final period, which belongs to the server's text.
    return EIBInterBaseError({message.ends_with('.') ? message + "." : message}, error.IBErrorCode());
}
