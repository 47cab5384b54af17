#include "Text_Pieces.h"

#include "ktTextEncoding.h"

#include <algorithm>

namespace webscope {

// A text equal to the one appended just before extends a run instead of
// being copied once more.
bool TTextPieces::ContinueRun(std::string_view text)
{
    if (FPieces.empty() || text.size() > kRunTextSize || text != FLastText)
        return false;
    TPiece& last = FPieces.back();
    if (last.Count > 1) {
        ++last.Count;
    } else {
        last.Text.resize(last.Text.size() - text.size()); // it ends with the previous copy
        if (last.Text.empty())
            FPieces.pop_back();
        FPieces.push_back({std::string(text), 2});
    }
    FSize += text.size();
    return true;
}

void TTextPieces::Append(std::string_view text)
{
    if (text.empty() || ContinueRun(text))
        return;
    if (FPieces.empty() || FPieces.back().Count > 1 ||
        FPieces.back().Text.capacity() - FPieces.back().Text.size() < text.size()) {
        FPieces.emplace_back();
        FPieces.back().Text.reserve(std::max(kPieceSize, text.size()));
    }
    FPieces.back().Text.append(text);
    FSize += text.size();
    if (text.size() <= kRunTextSize)
        FLastText.assign(text);
    else
        FLastText.clear();
}

void TTextPieces::Append(std::string&& text)
{
    if (text.size() < kPieceSize / 4)
        Append(std::string_view(text));
    else
        AppendPiece({std::move(text), 1});
}

void TTextPieces::AppendPiece(TPiece piece)
{
    if (piece.Text.empty())
        return;
    FSize += piece.Text.size() * piece.Count;
    FPieces.push_back(std::move(piece));
    FLastText.clear();
}

void TTextPieces::Append(const TTextPieces& other)
{
    for (const TPiece& piece : other.FPieces)
        if (piece.Count > 1)
            AppendPiece(piece);
        else
            Append(std::string_view(piece.Text));
}

void TTextPieces::Append(TTextPieces&& other)
{
    for (TPiece& piece : other.FPieces)
        if (piece.Count > 1 || piece.Text.size() >= kPieceSize / 4)
            AppendPiece(std::move(piece));
        else
            Append(std::string_view(piece.Text));
    other.FPieces.clear();
    other.FLastText.clear();
    other.FSize = 0;
}

std::string TTextPieces::Text() const
{
    std::string text;
    text.reserve(FSize);
    for (const TPiece& piece : FPieces)
        for (size_t i = 0; i < piece.Count; ++i)
            text += piece.Text;
    return text;
}

void TTextPieces::WriteTo(std::ostream& output) const
{
    ForEachPart([&](std::string_view text) { output.write(text.data(), std::streamsize(text.size())); });
}

void TTextPieces::MakeValidUtf8()
{
    TUtf8Repair check;
    std::string scratch;
    ForEachPart([&](std::string_view text) {
        scratch.clear();
        check.Feed(text, scratch);
    });
    check.Finish(scratch);
    if (!check.Changed())
        return;
    TUtf8Repair repair;
    TTextPieces repaired;
    ForEachPart([&](std::string_view text) {
        scratch.clear();
        repair.Feed(text, scratch);
        repaired.Append(std::string_view(scratch));
    });
    scratch.clear();
    repair.Finish(scratch);
    repaired.Append(std::string_view(scratch));
    *this = std::move(repaired);
}

} // namespace webscope
