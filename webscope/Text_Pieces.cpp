/*
 * Holds a long text as a list of pieces, checks its UTF-8 and moves it to disk when it grows. A
 * piece is plain text in memory, a short text repeated Count times, or a span of a temporary file.
 * The Append methods fill the list and call Spill once FHeld, the plain text in memory, has
 * reached kSpillSize. Reading, writing out and UTF-8 repair go through ForEachPart, which hides
 * where a piece lies. FSize counts the whole text, and FLastText must be empty or equal the end of
 * the last piece.
 */
#include "Text_Pieces.h"

#include "ktTextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace webscope {
namespace {

// The folder named by TMPDIR, else /tmp.
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// A file without a name in the temporary folder; null when none can be made.
std::shared_ptr<std::FILE> UnnamedTemporaryFile()
{
    std::string name = TemporaryFolder() + "/webscope-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::unlink(name.c_str());
    std::FILE* file = ::fdopen(fd, "w+");
    if (!file) {
        ::close(fd);
        return {};
    }
    // The file has no name any more, so its space is freed when the last holder of this pointer
    // goes.
    return std::shared_ptr<std::FILE>(file, [](std::FILE* f) { std::fclose(f); });
}

// Writes text at the end of the file. Returns the bytes written, all of
// them unless the file system refused the rest (errno says why).
size_t WriteAll(std::FILE* file, std::string_view text)
{
    const int fd = fileno(file);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 sets no errno, so one is supplied for the message Spill builds.
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            break;
        }
        done += static_cast<size_t>(written);
    }
    return done;
}

// Bytes of a UTF-8 sequence by its first byte; 0 for a byte no sequence starts with.
size_t SequenceLength(unsigned char lead)
{
    // C0, C1 and F5 to F7 pass here and fail in ValidSequence, as too long a form or too high a
    // value.
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 0;
}

// A whole multi-byte sequence: continuation bytes, shortest form, a scalar value.
bool ValidSequence(std::string_view s)
{
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The mask keeps the lead byte's payload bits: 1F, 0F or 07 for 2, 3 or 4 bytes. E2 82 AC
    // gives 2, then 82, then 20AC, which is above 800, the least value for three bytes.
    char32_t c = static_cast<unsigned char>(s[0]) & (0x7F >> s.size());
    for (size_t i = 1; i < s.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    return c >= least[s.size()] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Checks a text given in parts; a character may stand across two parts.
class TUtf8Check {
public:
    void Feed(std::string_view part)
    {
        if (!FValid || !CompletePending(part))
            return;
        size_t pos = 0;
        while (pos < part.size()) {
            pos = SkipAscii(part, pos);
            if (pos == part.size())
                return;
            const size_t length = SequenceLength(static_cast<unsigned char>(part[pos]));
            if (length == 0) {
                FValid = false;
                return;
            }
            // The cut character waits in FPending for the next part; if none comes, Valid reports
            // false.
            if (pos + length > part.size()) {
                FPending.assign(part.substr(pos));
                return;
            }
            if (!ValidSequence(part.substr(pos, length))) {
                FValid = false;
                return;
            }
            pos += length;
        }
    }
    bool Valid() const { return FValid && FPending.empty(); }

private:
    static size_t SkipAscii(std::string_view part, size_t pos)
    {
        // Skips eight bytes at a time while none has its high bit set; the second loop finds the
        // exact byte that stopped the first, or finishes a tail shorter than a word.
        std::uint64_t word;
        while (pos + sizeof word <= part.size()) {
            std::memcpy(&word, part.data() + pos, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            pos += sizeof word;
        }
        while (pos < part.size() && static_cast<unsigned char>(part[pos]) < 0x80)
            ++pos;
        return pos;
    }
    // Takes the rest of a character the last part cut short; false when there is no more to check now.
    bool CompletePending(std::string_view& part)
    {
        if (FPending.empty())
            return true;
        const size_t length = SequenceLength(static_cast<unsigned char>(FPending[0]));
        // FPending is always shorter than its sequence. With E2 pending and a part starting 82 AC,
        // two bytes are taken and Feed goes on behind them; with 82 alone it keeps waiting.
        const size_t take = std::min(length - FPending.size(), part.size());
        FPending.append(part.substr(0, take));
        part.remove_prefix(take);
        if (FPending.size() < length)
            return false;
        FValid = ValidSequence(FPending);
        FPending.clear();
        return FValid;
    }

    std::string FPending;
    bool FValid = true;
};

} // namespace

bool IsValidUtf8(const TTextPieces& text)
{
    TUtf8Check check;
    text.ForEachPart([&](std::string_view part) { check.Feed(part); });
    return check.Valid();
}

// A text equal to the one appended just before extends a run instead of
// being copied once more.
bool TTextPieces::ContinueRun(std::string_view text)
{
    if (FPieces.empty() || text.size() > kRunTextSize || text != FLastText)
        return false;
    TPiece& last = FPieces.back();
    // Appending ab three times first puts ab in a plain piece, then cuts it out for a run of 2,
    // then counts 3. FSize grows by 6 in all, while FHeld no longer counts the text, as runs are
    // not spilled.
    if (last.Count > 1) {
        ++last.Count;
    } else {
        last.Text.resize(last.Text.size() - text.size()); // it ends with the previous copy
        FHeld -= text.size();
        if (last.Text.empty())
            FPieces.pop_back();
        FPieces.push_back(TPiece{std::string(text), 2, {}, 0, 0});
    }
    FSize += text.size();
    return true;
}

void TTextPieces::Append(std::string_view text)
{
    if (text.empty() || ContinueRun(text))
        return;
    // A piece takes text only within its reserved capacity, so its buffer is not reallocated and
    // copied. Runs and file pieces take none.
    if (FPieces.empty() || FPieces.back().Count > 1 || FPieces.back().File ||
        FPieces.back().Text.capacity() - FPieces.back().Text.size() < text.size()) {
        if (FHeld >= kSpillSize)
            Spill();
        FPieces.emplace_back();
        FPieces.back().Text.reserve(std::max(kPieceSize, text.size()));
    }
    FPieces.back().Text.append(text);
    FSize += text.size();
    FHeld += text.size();
    if (text.size() <= kRunTextSize)
        FLastText.assign(text);
    else
        FLastText.clear();
}

void TTextPieces::Append(std::string&& text)
{
    // Short text is copied into the last piece's buffer; from a quarter of kPieceSize on, the
    // string itself becomes a piece.
    if (text.size() < kPieceSize / 4)
        Append(std::string_view(text));
    else
        AppendPiece(TPiece{std::move(text), 1, {}, 0, 0});
}

void TTextPieces::AppendPiece(TPiece piece)
{
    if (piece.Text.empty())
        return;
    if (piece.Count == 1 && FHeld >= kSpillSize)
        Spill();
    FSize += piece.Text.size() * piece.Count;
    if (piece.Count == 1)
        FHeld += piece.Text.size();
    FPieces.push_back(std::move(piece));
    FLastText.clear();
}

void TTextPieces::AppendFilePiece(const TPiece& piece)
{
    // The copied piece shares the file; its bytes stay as written, since later spills write behind
    // them.
    FSize += piece.FileLength;
    FPieces.push_back(piece);
    FLastText.clear();
}

void TTextPieces::Spill()
{
    if (!FFile)
        FFile = UnnamedTemporaryFile();
    if (!FFile)
        return; // no temporary file: the pieces stay in memory
    for (TPiece& piece : FPieces) {
        if (piece.File || piece.Count > 1 || piece.Text.empty())
            continue;
        const size_t written = WriteAll(FFile.get(), piece.Text);
        // Bytes written in part still take their place in the file.
        if (written < piece.Text.size()) {
            // Saved first because building the message may change errno. Pieces already moved stay
            // readable, and this one keeps its text in memory.
            const int error = errno;
            FFileEnd += written;
            throw ETextSpillError("The text could not be written to a temporary file in " + TemporaryFolder() +
                                  ": " + std::strerror(error));
        }
        piece.File = FFile;
        // FFileEnd must equal the descriptor's write position, since WriteAll writes there; the
        // pread in ForEachPart leaves that position alone.
        piece.FileOffset = FFileEnd;
        piece.FileLength = piece.Text.size();
        FFileEnd += piece.FileLength;
        FHeld -= piece.FileLength;
        // Swapping releases the buffer, which clear() would keep.
        std::string().swap(piece.Text);
    }
    FLastText.clear();
}

void TTextPieces::Append(const TTextPieces& other)
{
    for (const TPiece& piece : other.FPieces)
        if (piece.File)
            AppendFilePiece(piece);
        else if (piece.Count > 1)
            AppendPiece(piece);
        else
            Append(std::string_view(piece.Text));
}

void TTextPieces::Append(TTextPieces&& other)
{
    for (TPiece& piece : other.FPieces)
        if (piece.File)
            AppendFilePiece(piece);
        else if (piece.Count > 1 || piece.Text.size() >= kPieceSize / 4)
            AppendPiece(std::move(piece));
        else
            Append(std::string_view(piece.Text));
    // FFile and FFileEnd stay with other, so a later spill there goes behind the bytes its former
    // pieces point to.
    other.FPieces.clear();
    other.FLastText.clear();
    other.FSize = 0;
    other.FHeld = 0;
}

std::string TTextPieces::Text() const
{
    std::string text;
    text.reserve(FSize);
    ForEachPart([&](std::string_view part) { text.append(part); });
    return text;
}

void TTextPieces::ForEachPart(const std::function<void(std::string_view)>& visit) const
{
    std::string block;
    for (const TPiece& piece : FPieces) {
        if (!piece.File) {
            for (size_t i = 0; i < piece.Count; ++i)
                visit(std::string_view(piece.Text));
            continue;
        }
        // The block is reused, so a view holds only during its visit, and a character may be cut
        // between two parts.
        block.resize(kPieceSize);
        for (size_t done = 0; done < piece.FileLength;) {
            const size_t want = std::min(block.size(), piece.FileLength - done);
            const ssize_t got = ::pread(fileno(piece.File.get()), block.data(), want,
                                        static_cast<off_t>(piece.FileOffset + done));
            // A read may return less than asked, so the loop goes on from done; 0 means the file
            // is shorter than recorded.
            if (got <= 0)
                throw std::runtime_error("The temporary file of a long text could not be read back");
            visit(std::string_view(block.data(), static_cast<size_t>(got)));
            done += static_cast<size_t>(got);
        }
    }
}

void TTextPieces::WriteTo(std::ostream& output) const
{
    ForEachPart([&](std::string_view text) { output.write(text.data(), std::streamsize(text.size())); });
}

void TTextPieces::MakeValidUtf8()
{
    if (IsValidUtf8(*this))
        return;
    // This first repair pass throws its output away and only tells whether anything changes, so an
    // unchanged text keeps its pieces.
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
    // The last part is already in repaired; emptying scratch keeps it from going in twice.
    scratch.clear();
    repair.Finish(scratch);
    repaired.Append(std::string_view(scratch));
    *this = std::move(repaired);
}

} // namespace webscope
