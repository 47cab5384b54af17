#pragma once
// Reads a CSV file as a stream, one record at a time: quoted values (RFC
// 4180) may hold the delimiter, doubled quotes and line breaks; an empty
// unquoted value is NULL and "" an empty text. Bytes that are not UTF-8
// are read as Windows-1252; a leading byte-order mark is skipped.

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ktTextEncoding.h"

namespace datloader {

using TCsvValue = std::optional<std::string>; // nullopt: NULL

struct TCsvRecord {
    std::vector<TCsvValue> Values;
    int Line = 0;          // where the record begins, from 1
    std::string Written;   // the record as it stands in the file, without its line end
};

// A record that breaks the quoting rules; the message names what and where.
class ECsvError : public std::runtime_error {
public:
    ECsvError(const std::string& message, TCsvRecord record);
    const TCsvRecord& Record() const { return Record_; }

private:
    TCsvRecord Record_;
};

class TCsvReader {
public:
    // in must outlive the reader.
    TCsvReader(std::istream& in, char delimiter);

    // The next record; false at the end of the file. Empty lines are
    // skipped, or each read as a record of one NULL value once
    // SetEmptyLineIsRecord(true) was called. Raises ECsvError for an unclosed or stray quote, after which
    // reading goes on at the next line.
    bool Next(TCsvRecord& record);
    void SetEmptyLineIsRecord(bool record) { EmptyLineIsRecord_ = record; }
    // Bytes read from the file so far.
    std::uint64_t BytesRead() const { return BytesRead_; }

private:
    // The next character of the text, or nothing at the end.
    std::optional<char> Peek();
    char Take();
    bool Fill();
    void EndLine();
    [[noreturn]] void Fail(const std::string& what, TCsvRecord& record);
    void ReadQuoted(TCsvRecord& record, std::string& value);
    void ReadUnquoted(TCsvRecord& record, std::string& value);

    std::istream& In_;
    char Delimiter_;
    std::string Buffer_;
    size_t At_ = 0;
    std::uint64_t BytesRead_ = 0;
    bool Started_ = false;
    bool Ended_ = false;
    int Line_ = 1;
    bool EmptyLineIsRecord_ = false;
    TUtf8Repair Repair_;
};

} // namespace datloader
