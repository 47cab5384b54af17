/*
 * Edits one key of INI text by taking the text apart into lines and joining them again. Split
 * strips the line ends and notes which kind to use, ktIniSetKey and ktIniRemoveKey copy the lines
 * into a new list while tracking whether the current header names the wanted section, and Join
 * puts the ends back. Headers and keys are compared with SameText_kt, and both edits recognise
 * lines through ktIniHeaderName and ktIniKeyName.
 */
#include "ktIniLines.h"

#include "ktCommon.h"

#include <string_view>
#include <vector>

namespace {

struct TLines {
    std::vector<std::string> Lines;
    std::string LineEnd;
};

TLines Split(const std::string& text)
{
    TLines split;
    const auto firstEnd = text.find('\n');
    // The first line break decides for the whole text, and a text without one gets CR LF.
    split.LineEnd = firstEnd == std::string::npos || (firstEnd > 0 && text[firstEnd - 1] == '\r') ? "\r\n" : "\n";
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        split.Lines.push_back(std::move(line));
        start = end + 1;
    }
    return split;
}

std::string Join(const TLines& split)
{
    std::string text;
    for (const std::string& line : split.Lines)
        text += line + split.LineEnd;
    return text;
}

// An empty wanted name matches nothing, so the default oldKey cannot catch a line such as "= 5",
// whose key is empty.
bool Names(const std::optional<std::string>& name, const std::string& wanted)
{
    return name && !wanted.empty() && SameText_kt(*name, wanted);
}

// The line of the key with its spelling and spacing, and the new value.
std::string Relined(const std::string& line, const std::string& value)
{
    const auto equals = line.find('=');
    // For "Port = 80" and the value 90 this keeps "Port = " and gives "Port = 90"; a line with
    // nothing after the "=" is kept whole.
    const auto valueStart = line.find_first_not_of(" \t", equals + 1);
    return line.substr(0, valueStart == std::string::npos ? line.size() : valueStart) + value;
}

} // namespace

std::optional<std::string> ktIniHeaderName(const std::string& line)
{
    const std::string trimmed = Trim_kt(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    return trimmed.size() < 2 ? std::string() : trimmed.substr(1, trimmed.size() - 2);
}

bool ktIniIsCommentStart(char c)
{
    return std::string_view(" /;:'").find(c) != std::string_view::npos;
}

std::optional<std::string> ktIniKeyName(const std::string& line)
{
    if (ktIniHeaderName(line))
        return std::nullopt;
    const std::string trimmed = Trim_kt(line);
    const auto equals = trimmed.find('=');
    if (trimmed.empty() || ktIniIsCommentStart(trimmed.front()) || equals == std::string::npos)
        return std::nullopt;
    return Trim_kt(trimmed.substr(0, equals));
}

std::string ktIniSetKey(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value, const std::string& oldKey)
{
    TLines split = Split(text);
    std::vector<std::string> lines;
    bool inSection = false;
    bool written = false;
    std::optional<std::size_t> insertAt; // after the section's last key line, or its header
    for (const std::string& line : split.Lines) {
        if (const auto header = ktIniHeaderName(line)) {
            inSection = SameText_kt(*header, section);
            // The header itself is pushed further down, hence the + 1. A repeated header of the
            // section leaves a place already found alone.
            if (inSection && !insertAt)
                insertAt = lines.size() + 1;
        }
        const auto name = inSection ? ktIniKeyName(line) : std::nullopt;
        // The first match takes the new value; later ones, under either name, are dropped by the
        // continue.
        if (Names(name, key) || Names(name, oldKey)) {
            if (!written)
                lines.push_back(SameText_kt(*name, key) ? Relined(line, value) : key + " = " + value);
            written = true;
            continue;
        }
        lines.push_back(line);
        if (name)
            insertAt = lines.size();
    }
    if (!written && insertAt) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), key + " = " + value);
    } else if (!written) {
        // A blank line sets the new section apart; an empty text gets one too.
        if (lines.empty() || !Trim_kt(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(key + " = " + value);
    }
    split.Lines = std::move(lines);
    return Join(split);
}

std::string ktIniRemoveKey(const std::string& text, const std::string& section, const std::string& key)
{
    TLines split = Split(text);
    std::vector<std::string> lines;
    bool inSection = false;
    for (const std::string& line : split.Lines) {
        if (const auto header = ktIniHeaderName(line))
            inSection = SameText_kt(*header, section);
        // Header lines have no key name and so stay.
        if (!(inSection && Names(ktIniKeyName(line), key)))
            lines.push_back(line);
    }
    split.Lines = std::move(lines);
    return Join(split);
}
