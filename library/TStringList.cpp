/*
 * Keeps lines in a vector and finds them by linear search, so among duplicates the first match
 * counts. Name and value are not stored apart: each lookup splits the line again at its first "=".
 * Indexed access goes through one checked accessor, which the changing methods also call before
 * they touch the vector. Reading and writing whole texts are built so that lines without line
 * breaks survive a round trip.
 */
#include "TStringList.h"

#include <stdexcept>

#include "ktCommon.h"

TStringList::TStringList(std::initializer_list<std::string> lines) : Lines_(lines) {}

TStringList::TStringList(std::vector<std::string> lines) : Lines_(std::move(lines)) {}

int TStringList::Add(std::string line)
{
    Lines_.push_back(std::move(line));
    return Count() - 1;
}

void TStringList::Insert(int index, std::string line)
{
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    Lines_.insert(Lines_.begin() + index, std::move(line));
}

void TStringList::Delete(int index)
{
    // Called only for its bounds check, which throws before the list is changed.
    Strings(index);
    Lines_.erase(Lines_.begin() + index);
}

const std::string& TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return Lines_[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, std::string line)
{
    Strings(index);
    Lines_[static_cast<size_t>(index)] = std::move(line);
}

int TStringList::IndexOf(std::string_view s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText_kt(Lines_[static_cast<size_t>(i)], s))
            return i;
    return -1;
}

int TStringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string& line = Lines_[static_cast<size_t>(i)];
        const size_t eq = line.find('=');
        // A line without "=" has no name and is passed over, even if its whole text equals the
        // name. "=x" is found under the empty name.
        if (eq != std::string::npos && SameText_kt(std::string_view(line).substr(0, eq), name))
            return i;
    }
    return -1;
}

std::string TStringList::Names(int index) const
{
    const std::string& line = Strings(index);
    const size_t eq = line.find('=');
    // For "a=b=c" the name is "a" and the value "b=c"; a line without "=" gives an empty text for
    // both.
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const
{
    const std::string& line = Strings(index);
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStringList::Values(std::string_view name) const
{
    const int index = IndexOfName(name);
    // A missing name and a name with an empty value give the same result; IndexOfName tells them
    // apart.
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValues(std::string_view name, std::string_view value)
{
    // The whole line is replaced, so the name takes the caller's spelling: setting "PATH" to "b"
    // turns "Path=a" into "PATH=b". An empty value leaves "PATH=" in the list.
    std::string line = std::string(name) + "=" + std::string(value);
    const int index = IndexOfName(name);
    if (index < 0)
        Add(std::move(line));
    else
        SetStrings(index, std::move(line));
}

std::string TStringList::Text(std::string_view lineEnd) const
{
    std::string text;
    for (const std::string& line : Lines_) {
        text += line;
        text += lineEnd;
    }
    return text;
}

void TStringList::SetText(std::string_view text)
{
    // The lines go first, so `text` must not be a view into this list's own lines.
    Lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            Lines_.emplace_back(text.substr(start));
            break;
        }
        Lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one break: "a\r\n\nb" gives "a", "" and "b". A break at the very end
        // adds no empty line, which matches the line end that Text() puts after the last line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}
