#pragma once
// A long text held as pieces, so that growing it never copies what it holds
// and large texts join it without a copy. A text appended again and again in
// a row is kept once with its count: the trace gets one identical line per
// table cell. Used for the page, the response and the trace, which grow to
// the size of a whole table.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace webscope {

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
    template <typename Visit> void ForEachPart(Visit visit) const
    {
        for (const TPiece& piece : FPieces)
            for (size_t i = 0; i < piece.Count; ++i)
                visit(std::string_view(piece.Text));
    }

private:
    struct TPiece {
        std::string Text;
        size_t Count = 1; // above 1: Text stands Count times in a row
    };
    bool ContinueRun(std::string_view text);
    void AppendPiece(TPiece piece);

    static constexpr size_t kPieceSize = 64 * 1024;
    static constexpr size_t kRunTextSize = 256;
    std::vector<TPiece> FPieces;
    std::string FLastText; // the last small text appended on its own
    size_t FSize = 0;
};

} // namespace webscope
