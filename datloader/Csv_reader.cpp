/*
 * Turns a byte stream into records by looking one character ahead. Next drives the work: Peek
 * shows the coming character and calls Fill when the buffer is used up, Take consumes it, and the
 * quoted or unquoted routine gathers one value up to a delimiter or line end. They share Buffer_
 * with its position At_, and Line_, which EndLine and line breaks inside quotes move on. A fault
 * leaves as an exception carrying the record read so far.
 */
#include "Csv_reader.h"

namespace datloader {

namespace {

constexpr size_t ChunkBytes = 1 << 16;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

} // namespace

ECsvError::ECsvError(const std::string& message, TCsvRecord record)
    : std::runtime_error(message), Record_(std::move(record))
{
}

TCsvReader::TCsvReader(std::istream& in, char delimiter) : In_(in), Delimiter_(delimiter) {}

bool TCsvReader::Fill()
{
    if (Ended_)
        return false;
    // Dropping the consumed text keeps the buffer near one chunk in size, however long the file
    // is.
    Buffer_.erase(0, At_);
    At_ = 0;
    char chunk[ChunkBytes];
    In_.read(chunk, sizeof chunk);
    const size_t read = static_cast<size_t>(In_.gcount());
    BytesRead_ += read;
    std::string part(chunk, read);
    if (!Started_) {
        ktStripByteOrderMark(part);
        Started_ = true;
    }
    Repair_.Feed(part, Buffer_);
    // A short read means the end or a failure, and bad() tells them apart. A file of exactly 65536
    // bytes ends on the next call, which reads 0.
    if (read < sizeof chunk) {
        if (In_.bad())
            throw std::runtime_error("The file could not be read to its end");
        Repair_.Finish(Buffer_);
        Ended_ = true;
    }
    return At_ < Buffer_.size();
}

std::optional<char> TCsvReader::Peek()
{
    while (At_ >= Buffer_.size())
        if (!Fill())
            return std::nullopt;
    return Buffer_[At_];
}

// Checks no bound, so call it only after Peek has returned a character.
char TCsvReader::Take() { return Buffer_[At_++]; }

void TCsvReader::EndLine()
{
    const char c = Take();
    // CR LF is one line end. Peek may refill here, so a pair split between two chunks still counts
    // once.
    if (c == '\r' && Peek() == '\n')
        Take();
    ++Line_;
}

void TCsvReader::Fail(const std::string& what, TCsvRecord& record)
{
    // Reading goes on after the line where the fault stands.
    for (std::optional<char> c = Peek(); c && !IsLineEnd(*c); c = Peek())
        record.Written += Take();
    if (Peek())
        EndLine();
    throw ECsvError(what, std::move(record));
}

bool TCsvReader::Next(TCsvRecord& record)
{
    record = {};
    while (!EmptyLineIsRecord_ && Peek() && IsLineEnd(*Peek()))
        EndLine();
    if (!Peek())
        return false;
    record.Line = Line_;
    if (IsLineEnd(*Peek())) {
        EndLine();
        record.Values.push_back(std::nullopt);
        return true;
    }
    for (;;) {
        std::string value;
        const bool quoted = Peek() == '"';
        if (quoted)
            ReadQuoted(record, value);
        else
            ReadUnquoted(record, value);
        // With a comma as delimiter, a,,"" gives a, NULL and an empty text; a comma at the line's
        // end adds a last NULL.
        record.Values.push_back(quoted || !value.empty() ? TCsvValue(std::move(value)) : std::nullopt);
        const std::optional<char> c = Peek();
        if (!c)
            return true;
        if (IsLineEnd(*c)) {
            EndLine();
            return true;
        }
        record.Written += Take(); // the delimiter
    }
}

void TCsvReader::ReadUnquoted(TCsvRecord& record, std::string& value)
{
    for (std::optional<char> c = Peek(); c && *c != Delimiter_ && !IsLineEnd(*c); c = Peek()) {
        if (*c == '"')
            Fail("a quote inside a value that does not begin with one (line " + std::to_string(Line_) +
                     ", value " + std::to_string(record.Values.size() + 1) + ")",
                 record);
        value += Take();
        record.Written += *c;
    }
}

void TCsvReader::ReadQuoted(TCsvRecord& record, std::string& value)
{
    const int opened = Line_;
    record.Written += Take();
    for (;;) {
        const std::optional<char> c = Peek();
        if (!c)
            throw ECsvError("a quote opened on line " + std::to_string(opened) + " is never closed", std::move(record));
        record.Written += Take();
        // CR LF counts at its LF, a lone CR at once.
        if (*c == '\n' || (*c == '\r' && Peek() != '\n'))
            ++Line_;
        if (*c != '"') {
            value += *c;
            continue;
        }
        // A doubled quote stands for one: "a""b" is read as a"b.
        if (Peek() == '"') {
            record.Written += Take();
            value += '"';
            continue;
        }
        const std::optional<char> after = Peek();
        if (after && *after != Delimiter_ && !IsLineEnd(*after))
            Fail("a quote inside a quoted value that is not doubled (line " + std::to_string(Line_) + ", value " +
                     std::to_string(record.Values.size() + 1) + ")",
                 record);
        return;
    }
}

} // namespace datloader
