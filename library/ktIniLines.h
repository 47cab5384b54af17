#pragma once
// Line-level edits of one section of an INI file's text: every other line,
// comments and blank lines included, stays as it was, and so do the line
// ends the text uses (CR LF for a new text).

#include <optional>
#include <string>

// The section name of a header line ("[Name]", blanks around it allowed);
// nothing for any other line.
std::optional<std::string> ktIniHeaderName(const std::string& line);
// Whether a trimmed line starting with c is a comment.
bool ktIniIsCommentStart(char c);
// The trimmed key of a "key = value" line; nothing for headers, comments,
// blank lines and lines without "=".
std::optional<std::string> ktIniKeyName(const std::string& line);

// Gives Key the Value in Section. The first line there of Key (or of OldKey,
// when renaming) becomes its line: the same spelling and spacing before the
// value when the key keeps its name, else "Key = Value"; the key's other lines
// in the section go. A key not there is added after the section's last key
// line, a missing section at the end of the text.
std::string ktIniSetKey(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value, const std::string& oldKey = {});
// Removes Key's lines from Section.
std::string ktIniRemoveKey(const std::string& text, const std::string& section, const std::string& key);
