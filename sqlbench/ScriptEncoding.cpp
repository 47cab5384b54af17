/*
 * Turns a script file's bytes into UTF-8 text with LF line ends, and turns such text back into
 * bytes by the format noted while decoding. Decoding takes off the byte-order mark, settles the
 * encoding and then the line ends; encoding goes the other way. A file with mixed line ends comes
 * back with its first kind throughout.
 */
#include "ScriptEncoding.h"

#include "ktTextEncoding.h"

namespace {

// The first line end of the text; LF when it has none.
std::string FirstLineEnd(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos || text[at] == '\n')
        return "\n";
    // At the end of the text substr gives one character, so a final CR counts as a lone CR.
    return text.substr(at, 2) == "\r\n" ? "\r\n" : "\r";
}

std::string WithLfLineEnds(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines += text[i];
            continue;
        }
        lines += '\n';
        // CR LF is one line end, so its LF is skipped: "a\r\nb\rc" becomes "a\nb\nc".
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return lines;
}

std::string WithLineEnds(std::string_view text, const std::string& lineEnd)
{
    if (lineEnd == "\n")
        return std::string(text);
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text)
        if (c == '\n')
            lines += lineEnd;
        else
            lines += c;
    return lines;
}

} // namespace

TDecodedScript DecodeScript(std::string_view bytes)
{
    TDecodedScript script;
    std::string text(bytes);
    script.Format.ByteOrderMark = ktStripByteOrderMark(text);
    script.Format.Windows1252 = !ktIsValidUtf8(text);
    if (script.Format.Windows1252)
        text = ktWindows1252ToUtf8(text);
    // Must be found before the next step, which leaves LF alone in the text.
    script.Format.LineEnd = FirstLineEnd(text);
    script.Text = WithLfLineEnds(text);
    return script;
}

TEncodedScript EncodeScript(std::string_view text, const TScriptFormat& format)
{
    TEncodedScript encoded;
    std::string lines = WithLineEnds(text, format.LineEnd);
    if (format.Windows1252) {
        // One character that does not convert keeps the whole text in UTF-8, so the bytes never
        // mix two encodings.
        if (auto bytes = ktUtf8ToWindows1252(lines))
            lines = std::move(*bytes);
        else
            encoded.BecameUtf8 = true;
    }
    encoded.Bytes = format.ByteOrderMark ? ktUtf8ByteOrderMark + lines : std::move(lines);
    return encoded;
}
