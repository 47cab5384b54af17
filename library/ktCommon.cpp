/*
 * Text helpers that return new strings and leave their input alone, plus the run logic of actions.
 * Case is folded for ASCII letters only, by one function that comparing, searching and splitting
 * share, so they agree on what is equal. The substring functions rest on one 0-based search, while
 * positions passed in and out by callers are 1-based with 0 for not found. Bad ranges and missing
 * marks give an empty text instead of an exception.
 */
#include "ktCommon.h"

#include <algorithm>

namespace {

char UpperChar(char c)
{
    // Bytes outside a to z pass unchanged, so UTF-8 sequences stay intact and the locale plays no
    // part.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlankOrControl(char c)
{
    // Without the cast, bytes from 128 up would be negative where char is signed and would count
    // as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

bool SameChar(char a, char b, bool caseSensitive)
{
    return caseSensitive ? a == b : UpperChar(a) == UpperChar(b);
}

// 0-based index of the first sub at or after start, npos when none.
size_t Find(std::string_view text, std::string_view sub, size_t start, bool caseSensitive)
{
    // An empty `sub` is never found; std::search alone would report a match at `start`.
    if (sub.empty() || start > text.size())
        return std::string_view::npos;
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), sub.begin(),
                                sub.end(), [caseSensitive](char a, char b) { return SameChar(a, b, caseSensitive); });
    return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

} // namespace

std::string Trim_kt(std::string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    // The bound on `first` ends the loop for a text of blanks only, which gives an empty result.
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

std::string UpperCase_kt(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), UpperChar);
    return result;
}

bool SameText_kt(std::string_view a, std::string_view b)
{
    // The lengths must be compared first: std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return SameChar(x, y, false); });
}

std::unique_ptr<TStringList> Parse_kt(std::string_view text, std::string_view delimiters)
{
    auto tokens = std::make_unique<TStringList>();
    const std::string upperDelimiters = UpperCase_kt(delimiters);
    const auto isDelimiter = [&upperDelimiters](char c) {
        // Each character of `delimiters` separates on its own, in either case: "x" also splits at
        // "X".
        return upperDelimiters.find(UpperChar(c)) != std::string::npos;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        // Skipping whole runs of delimiters means no empty tokens: "a,;b" split at ",;" gives "a"
        // and "b".
        while (pos < text.size() && isDelimiter(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = pos;
        while (end < text.size() && !isDelimiter(text[end]))
            ++end;
        tokens->Add(std::string(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    return tokens;
}

int PosFrom_kt(std::string_view text, std::string_view sub, int fromPos, bool caseSensitive)
{
    const int from = std::max(fromPos, 1);
    if (from > static_cast<int>(text.size()))
        return 0;
    const size_t found = Find(text, sub, static_cast<size_t>(from - 1), caseSensitive);
    // The position counts from the start of the text, not from `fromPos`: "b" in "abcabc" from 3
    // is found at index 4 and returned as 5.
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string Before_kt(std::string_view text, std::string_view sub, bool caseSensitive)
{
    const size_t found = Find(text, sub, 0, caseSensitive);
    // A missing mark and a mark at the very start both give an empty text.
    return found == std::string_view::npos ? std::string() : std::string(text.substr(0, found));
}

std::string After_kt(std::string_view text, std::string_view sub, bool caseSensitive)
{
    const size_t found = Find(text, sub, 0, caseSensitive);
    return found == std::string_view::npos ? std::string() : std::string(text.substr(found + sub.size()));
}

std::string Between_kt(std::string_view text, std::string_view openMark, std::string_view closeMark,
                       bool caseSensitive)
{
    // The closing mark is searched for only after the first opening one: "]x[a]" gives "a". If
    // either mark is missing, the result is empty.
    return Before_kt(After_kt(text, openMark, caseSensitive), closeMark, caseSensitive);
}

std::string CopyRange_kt(std::string_view text, int fromPos, int toPos)
{
    const int length = static_cast<int>(text.size());
    const int from = std::max(fromPos, 1);
    // A negative or too large `toPos` means the end of the text. Both ends are included: 2 to 4 of
    // "abcdef" gives "bcd", and a `toPos` of 0 gives nothing.
    const int to = (toPos < 0 || toPos > length) ? length : toPos;
    if (from > length || to < from)
        return std::string();
    return std::string(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
}

std::string Left_kt(std::string_view text, int count)
{
    // A negative count would turn into a huge size_t and return the whole text.
    if (count < 0)
        return std::string();
    return std::string(text.substr(0, static_cast<size_t>(count)));
}

std::string Unquote_kt(std::string_view text)
{
    std::string trimmed = Trim_kt(text);
    if (trimmed.empty() || trimmed.front() != '"' || trimmed.back() != '"')
        return trimmed;
    // A single quote character is both front and back, so it passes the test above and needs its
    // own case.
    const std::string inner = trimmed.size() < 2 ? std::string() : trimmed.substr(1, trimmed.size() - 2);
    std::string unquoted;
    for (size_t i = 0; i < inner.size(); ++i) {
        unquoted += inner[i];
        // Of a doubled quote the second is skipped, so "a ""b""" becomes a "b". A lone inner quote
        // is kept.
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i;
    }
    // Blanks just inside the quotes are dropped as well.
    return Trim_kt(unquoted);
}

bool TktAction::Execute()
{
    // The enabled state is asked at each call, and a disabled action never reaches DoExecute.
    if (!Enabled())
        return false;
    DoExecute();
    return true;
}

TAction_ktFileExit::TAction_ktFileExit(std::function<void()> closeOwner) : CloseOwner_(std::move(closeOwner))
{
    Caption = "E&xit";
}

void TAction_ktFileExit::DoExecute()
{
    // With no function given nothing happens, yet Execute still returns true.
    if (CloseOwner_)
        CloseOwner_();
}
