#pragma once
// An ordered list of text lines with name=value lookup. Names are compared
// without regard to the case of ASCII letters.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TStringList {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines);
    explicit TStringList(std::vector<std::string> lines);

    int Count() const { return static_cast<int>(Lines_.size()); }
    bool Empty() const { return Lines_.empty(); }

    // Appends a line and returns its index.
    int Add(std::string line);
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear() { Lines_.clear(); }

    // Checked access: an index outside 0..Count()-1 throws std::out_of_range.
    const std::string& Strings(int index) const;
    void SetStrings(int index, std::string line);
    const std::string& operator[](int index) const { return Strings(index); }

    // Index of the first line equal to s (ASCII case ignored), -1 when none.
    int IndexOf(std::string_view s) const;

    // name=value access: the name of a line is its text before the first "=".
    int IndexOfName(std::string_view name) const;
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    // Value of the first line named name; empty when there is none.
    std::string Values(std::string_view name) const;
    // Replaces the first line named name, or appends "name=value".
    void SetValues(std::string_view name, std::string_view value);

    // Every line followed by lineEnd.
    std::string Text(std::string_view lineEnd = "\r\n") const;
    // Replaces the lines by those of text, split at LF, CR LF or CR.
    void SetText(std::string_view text);

    const std::vector<std::string>& Lines() const { return Lines_; }
    const_iterator begin() const { return Lines_.begin(); }
    const_iterator end() const { return Lines_.end(); }

    friend bool operator==(const TStringList&, const TStringList&) = default;

private:
    std::vector<std::string> Lines_;
};
