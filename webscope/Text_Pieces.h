#pragma once
// A long text held as pieces, so that growing it never copies what it holds
// and large texts join it without a copy. A text appended again and again in
// a row is kept once with its count: the trace gets one identical line per
// table cell. Once more than a few megabytes are held, the pieces move to an
// unnamed temporary file, so a page of a large table does not stay in
// memory while it is written (in the folder TMPDIR names, else /tmp). Used for the page, the response and the
// trace, which grow to the size of a whole table.

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace webscope {

// The temporary file took the text only in part: the text is not whole.
class ETextSpillError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TTextPieces {
public:
    TTextPieces() = default;
    explicit TTextPieces(std::string text) { Append(std::move(text)); }

    // Small texts are copied into the last piece.
    void Append(std::string_view text);
    // Large texts become a piece of their own, without a copy.
    void Append(std::string&& text);
    void Append(const char* text) { Append(std::string_view(text)); }
    void Append(const std::string& text) { Append(std::string_view(text)); }
    void Append(const TTextPieces& other);
    void Append(TTextPieces&& other);
    TTextPieces& operator+=(std::string_view text) { Append(text); return *this; }
    TTextPieces& operator+=(std::string&& text) { Append(std::move(text)); return *this; }
    TTextPieces& operator+=(const char* text) { Append(std::string_view(text)); return *this; }
    TTextPieces& operator+=(const std::string& text) { Append(std::string_view(text)); return *this; }

    size_t Size() const { return FSize; }
    bool Empty() const { return FSize == 0; }
    std::string Text() const;
    void WriteTo(std::ostream& output) const;
    // Bytes that are not valid UTF-8 become their Windows-1252 characters.
    void MakeValidUtf8();

    // Calls visit with each part of the text in order.
    void ForEachPart(const std::function<void(std::string_view)>& visit) const;

private:
    struct TPiece {
        std::string Text;
        size_t Count = 1;        // above 1: Text stands Count times in a row
        std::shared_ptr<std::FILE> File; // a piece in a temporary file: Text is empty
        size_t FileOffset = 0;           // and these bytes of the file stand for it
        size_t FileLength = 0;
    };
    bool ContinueRun(std::string_view text);
    void AppendPiece(TPiece piece);
    void AppendFilePiece(const TPiece& piece);
    // Moves the pieces held in memory (runs stay) to the file. Throws
    // ETextSpillError when the file takes a piece only in part.
    void Spill();

    static constexpr size_t kPieceSize = 64 * 1024;
    static constexpr size_t kRunTextSize = 256;
    static constexpr size_t kSpillSize = 4 * 1024 * 1024;
    std::vector<TPiece> FPieces;
    std::string FLastText; // the last small text appended on its own
    size_t FSize = 0;
    size_t FHeld = 0;      // bytes of the single pieces in memory, runs not counted
    std::shared_ptr<std::FILE> FFile; // where this text's pieces spill to
    size_t FFileEnd = 0;
};

// True when the whole text is valid UTF-8 (characters may stand across parts).
bool IsValidUtf8(const TTextPieces& text);

} // namespace webscope
