#pragma once
// A script file's bytes as the editor's text and back: UTF-8, or Windows-1252
// when the bytes are not valid UTF-8; a byte-order mark and the line ends
// (CR LF, LF or CR, the first one found) are remembered and written back.

#include <string>
#include <string_view>

struct TScriptFormat {
    bool Windows1252 = false;
    bool ByteOrderMark = false;
    std::string LineEnd = "\n";

    bool operator==(const TScriptFormat&) const = default;
};

struct TDecodedScript {
    std::string Text; // UTF-8, lines ending in LF
    TScriptFormat Format;
};

TDecodedScript DecodeScript(std::string_view bytes);

struct TEncodedScript {
    std::string Bytes;
    // The text held a character Windows-1252 lacks: it was written as UTF-8.
    bool BecameUtf8 = false;
};

// `text` ends its lines with LF.
TEncodedScript EncodeScript(std::string_view text, const TScriptFormat& format);
