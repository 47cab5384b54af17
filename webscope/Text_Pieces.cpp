#include "Text_Pieces.h"

#include <algorithm>

namespace webscope {

void TTextPieces::Append(std::string_view text)
{
    if (text.empty())
        return;
    if (FPieces.empty() || FPieces.back().capacity() - FPieces.back().size() < text.size()) {
        FPieces.emplace_back();
        FPieces.back().reserve(std::max(kPieceSize, text.size()));
    }
    FPieces.back().append(text);
    FSize += text.size();
}

void TTextPieces::Append(std::string&& text)
{
    if (text.size() < kPieceSize / 4) {
        Append(std::string_view(text));
        return;
    }
    FSize += text.size();
    FPieces.push_back(std::move(text));
}

void TTextPieces::Append(const TTextPieces& other)
{
    for (const std::string& piece : other.FPieces)
        Append(std::string_view(piece));
}

void TTextPieces::Append(TTextPieces&& other)
{
    for (std::string& piece : other.FPieces)
        Append(std::move(piece));
    other.FPieces.clear();
    other.FSize = 0;
}

std::string TTextPieces::Text() const
{
    std::string text;
    text.reserve(FSize);
    for (const std::string& piece : FPieces)
        text += piece;
    return text;
}

void TTextPieces::WriteTo(std::ostream& output) const
{
    for (const std::string& piece : FPieces)
        output.write(piece.data(), std::streamsize(piece.size()));
}

} // namespace webscope
