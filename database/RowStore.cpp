/*
 * Stores rows in a compact binary form and turns cells into text on request. A fetched row is
 * appended by BeginRow, one Add call per column and EndRow; it becomes a null bitmap followed by
 * its cells in a chunk. Readers turn a position into an id through Id, whose top bit tells whether
 * the row lies in the chunks or in FEdited. The first edit, insertion or deletion calls UseOrder,
 * after which FOrder holds the id of each position.
 */
#include "RowStore.h"

#include "FbClient.h"

#include <charconv>
#include <cstring>
#include <numeric>

namespace {

template <typename T> T ReadAt(const unsigned char* p)
{
    // Cells are packed without padding, so a direct read through a typed pointer could be
    // misaligned.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Writes `value` as `width` digits at `out`; returns the end.
char* Digits(char* out, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

char* FormatDateAt(char* out, ISC_DATE date)
{
    unsigned year, month, day;
    fbclient::Util()->decodeDate(date, &year, &month, &day);
    if (year > 9999) {
        const auto [end, error] = std::to_chars(out, out + 12, year);
        out = error == std::errc() ? end : out;
    } else {
        out = Digits(out, year, 4);
    }
    *out++ = '-';
    out = Digits(out, month, 2);
    *out++ = '-';
    return Digits(out, day, 2);
}

// Fractions are 1/10000 s: only the digits that matter are shown.
char* FormatTimeAt(char* out, ISC_TIME time)
{
    unsigned hours, minutes, seconds, fractions;
    fbclient::Util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    out = Digits(out, hours, 2);
    *out++ = ':';
    out = Digits(out, minutes, 2);
    *out++ = ':';
    out = Digits(out, seconds, 2);
    if (fractions == 0)
        return out;
    *out++ = '.';
    int width = 4;
    // Trailing zeros go, leading ones stay: 2500 becomes "25" and 50 becomes "005". The zero case
    // has returned above, or this loop would not end.
    while (fractions % 10 == 0) {
        fractions /= 10;
        --width;
    }
    return Digits(out, fractions, width);
}

template <typename T> std::string FormatFloat(T value)
{
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// Lengths of text cells: one byte below 128, otherwise more, seven bits each.
void PutLength(std::vector<unsigned char>& bytes, std::size_t size)
{
    // The high bit says that another byte follows, lowest seven bits first: 300 is stored as AC
    // 02.
    while (size >= 0x80) {
        bytes.push_back(static_cast<unsigned char>(size | 0x80));
        size >>= 7;
    }
    bytes.push_back(static_cast<unsigned char>(size));
}

const unsigned char* GetLength(const unsigned char* p, std::size_t& size)
{
    size = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *p++;
        size |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return p;
    }
}

} // namespace

std::string FormatScaled(std::int64_t value, int scale)
{
    // A positive scale appends zeros, 12 with scale 2 giving "1200"; zero stays a single "0".
    if (scale >= 0)
        return value == 0 ? "0" : std::to_string(value) + std::string(scale, '0');
    unsigned digits = static_cast<unsigned>(-scale);
    bool negative = value < 0;
    // The magnitude as unsigned, so the smallest value does not overflow.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, magnitude);
    const size_t length = error == std::errc() ? static_cast<size_t>(end - text) : 0;
    std::string result;
    result.reserve(length + digits + 3);
    if (negative)
        result += '-';
    // With no digit left for the whole part, zeros fill the gap: 5 with scale -2 gives "0.05".
    // Otherwise the point splits the digits, 1250 giving "12.50".
    if (length <= digits) {
        result.append("0.").append(digits - length, '0').append(text, length);
    } else {
        result.append(text, length - digits).append(".").append(text + length - digits, digits);
    }
    return result;
}

std::size_t FixedCellSize(TCellKind kind)
{
    switch (kind) {
    case TCellKind::Int16: return 2;
    case TCellKind::Int32: return 4;
    case TCellKind::Int64: return 8;
    case TCellKind::Float: return 4;
    case TCellKind::Double: return 8;
    case TCellKind::Boolean: return 1;
    case TCellKind::Date: return sizeof(ISC_DATE);
    case TCellKind::Time: return sizeof(ISC_TIME);
    case TCellKind::Timestamp: return sizeof(ISC_TIMESTAMP);
    case TCellKind::Empty:
    case TCellKind::Text: break;
    }
    return 0;
}

std::string FormatCell(const TCellFormat& format, const unsigned char* p)
{
    char text[64];
    switch (format.Kind) {
    case TCellKind::Int16: return FormatScaled(ReadAt<std::int16_t>(p), format.Scale);
    case TCellKind::Int32: return FormatScaled(ReadAt<std::int32_t>(p), format.Scale);
    case TCellKind::Int64: return FormatScaled(ReadAt<std::int64_t>(p), format.Scale);
    case TCellKind::Float: return FormatFloat(ReadAt<float>(p));
    case TCellKind::Double: return FormatFloat(ReadAt<double>(p));
    case TCellKind::Boolean: return *p ? "TRUE" : "FALSE";
    case TCellKind::Date: return std::string(text, FormatDateAt(text, ReadAt<ISC_DATE>(p)));
    case TCellKind::Time: return std::string(text, FormatTimeAt(text, ReadAt<ISC_TIME>(p)));
    case TCellKind::Timestamp: {
        const ISC_TIMESTAMP stamp = ReadAt<ISC_TIMESTAMP>(p);
        char* end = FormatDateAt(text, stamp.timestamp_date);
        *end++ = ' ';
        return std::string(text, FormatTimeAt(end, stamp.timestamp_time));
    }
    case TCellKind::Empty:
    case TCellKind::Text: break;
    }
    return {};
}

// --- the store

void TRowStore::SetFormats(std::vector<TCellFormat> formats)
{
    // Rows must go first, since their bytes can be read only with the formats they were written
    // in.
    Clear();
    FFormats = std::move(formats);
    for (const TCellFormat& format : FFormats)
        FSizes.push_back(static_cast<std::uint8_t>(FixedCellSize(format.Kind)));
}

void TRowStore::Clear()
{
    FFormats.clear();
    FSizes.clear();
    // Swapping with an empty vector frees the memory, which clear() would keep as capacity.
    std::vector<TChunk>().swap(FChunks);
    std::vector<std::uint32_t>().swap(FOrder);
    FOrdered = false;
    std::vector<TRow>().swap(FEdited);
    FStored = 0;
    FCount = 0;
    for (TFieldValue& value : FValues)
        value = {};
}

void TRowStore::BeginRow()
{
    // A full chunk is trimmed to its size, and the next one reserves that size plus a sixteenth,
    // so that rows of similar length cause few reallocations.
    if (FChunks.empty() || FChunks.back().Offsets.size() == kChunkRows) {
        std::size_t expected = 0;
        if (!FChunks.empty()) {
            FChunks.back().Bytes.shrink_to_fit();
            expected = FChunks.back().Bytes.size() + FChunks.back().Bytes.size() / 16;
        }
        FChunks.emplace_back();
        FChunks.back().Bytes.reserve(expected);
        FChunks.back().Offsets.reserve(kChunkRows);
    }
    TChunk& chunk = FChunks.back();
    FRowStart = chunk.Bytes.size();
    chunk.Offsets.push_back(static_cast<std::uint32_t>(FRowStart));
    // One bit per column, rounded up to whole bytes: 9 columns take 2. Zero means not NULL, so
    // only AddNull has to touch the bitmap.
    chunk.Bytes.resize(FRowStart + (FFormats.size() + 7) / 8, 0);
    FColumn = 0;
}

void TRowStore::AddNull()
{
    // Column 10 sets bit 2 of byte 1. No cell bytes follow for a NULL, and Cell relies on that
    // when it skips columns.
    FChunks.back().Bytes[FRowStart + FColumn / 8] |= static_cast<unsigned char>(1u << (FColumn % 8));
    ++FColumn;
}

void TRowStore::AddFixed(const unsigned char* bytes)
{
    std::vector<unsigned char>& out = FChunks.back().Bytes;
    out.insert(out.end(), bytes, bytes + FSizes[FColumn]);
    ++FColumn;
}

void TRowStore::AddText(const char* text, std::size_t size)
{
    std::vector<unsigned char>& out = FChunks.back().Bytes;
    PutLength(out, size);
    out.insert(out.end(), text, text + size);
    ++FColumn;
}

void TRowStore::EndRow()
{
    // Without an order the position is the id, so nothing is recorded. FStored numbers the fetched
    // rows and never drops on Erase, while FCount follows the visible rows.
    if (FOrdered)
        FOrder.push_back(FStored);
    ++FStored;
    ++FCount;
}

std::uint32_t TRowStore::Id(int row) const
{
    return FOrdered ? FOrder[row] : static_cast<std::uint32_t>(row);
}

void TRowStore::UseOrder()
{
    if (FOrdered)
        return;
    FOrdered = true;
    // Until now no row was inserted or erased, so FCount equals FStored and the ids are simply 0,
    // 1, 2 and so on.
    FOrder.resize(FCount);
    std::iota(FOrder.begin(), FOrder.end(), 0u);
}

TRowStore::TCell TRowStore::Cell(std::uint32_t id, int column) const
{
    // Id 2500 is row 452 of chunk 2, as a chunk holds 1024 rows.
    const TChunk& chunk = FChunks[id >> kChunkBits];
    const unsigned char* row = chunk.Bytes.data() + chunk.Offsets[id & (kChunkRows - 1)];
    auto isNull = [row](int c) { return (row[c / 8] >> (c % 8)) & 1; };
    const unsigned char* p = row + (FFormats.size() + 7) / 8;
    // Cells have no offsets of their own, so the walk passes every earlier column. The column must
    // be below ColumnCount, as nothing else ends the loop; callers check this first.
    for (int c = 0;; ++c) {
        std::size_t size = FSizes[c];
        if (isNull(c))
            size = 0;
        else if (FFormats[c].Kind == TCellKind::Text)
            p = GetLength(p, size);
        // An empty text returns a pointer with size 0; only NULL gives a null pointer.
        if (c == column)
            return isNull(c) ? TCell{} : TCell{p, size};
        p += size;
    }
}

std::string TRowStore::CellText(int column, TCell cell) const
{
    const TCellFormat& format = FFormats[column];
    if (format.Kind == TCellKind::Text)
        return std::string(reinterpret_cast<const char*>(cell.Bytes), cell.Size);
    return FormatCell(format, cell.Bytes);
}

bool TRowStore::IsNull(int row, int column) const
{
    const std::uint32_t id = Id(row);
    if (id & kEdited) {
        const TRow& edited = FEdited[id & ~kEdited];
        // A text row may have fewer values than there are columns; the missing ones read as NULL.
        return column >= static_cast<int>(edited.size()) || edited[column].Null;
    }
    return column >= ColumnCount() || Cell(id, column).Bytes == nullptr;
}

std::string TRowStore::Text(int row, int column, bool* null) const
{
    bool isNull = true;
    std::string text;
    const std::uint32_t id = Id(row);
    if (id & kEdited) {
        const TRow& edited = FEdited[id & ~kEdited];
        if (column < static_cast<int>(edited.size()) && !edited[column].Null) {
            isNull = false;
            text = edited[column].Data;
        }
    } else if (column < ColumnCount()) {
        const TCell cell = Cell(id, column);
        if (cell.Bytes) {
            isNull = false;
            text = CellText(column, cell);
        }
    }
    if (null)
        *null = isNull;
    return text;
}

const TFieldValue& TRowStore::Value(int row, int column) const
{
    static const TFieldValue none{};
    const std::uint32_t id = Id(row);
    if (id & kEdited) {
        const TRow& edited = FEdited[id & ~kEdited];
        return column < static_cast<int>(edited.size()) ? edited[column] : none;
    }
    if (column >= ColumnCount())
        return none;
    // Values of fetched rows are built in a ring of 16 slots, so the returned reference is
    // overwritten by the sixteenth such call after it.
    TFieldValue& value = FValues[FNextValue++ % FValues.size()];
    const TCell cell = Cell(id, column);
    value.Null = cell.Bytes == nullptr;
    if (value.Null)
        value.Data.clear();
    else
        value.Data = CellText(column, cell);
    return value;
}

TRow TRowStore::Row(int row) const
{
    const std::uint32_t id = Id(row);
    if (id & kEdited)
        return FEdited[id & ~kEdited];
    TRow values(FFormats.size());
    for (int c = 0; c < ColumnCount(); ++c) {
        const TCell cell = Cell(id, c);
        values[c].Null = cell.Bytes == nullptr;
        if (cell.Bytes)
            values[c].Data = CellText(c, cell);
    }
    return values;
}

TRow& TRowStore::EditableRow(int row)
{
    // A fetched row is first converted to text. Replace changes its id, so the id is looked up
    // again below.
    if (!(Id(row) & kEdited))
        Replace(row, Row(row));
    return FEdited[Id(row) & ~kEdited];
}

void TRowStore::Replace(int row, TRow values)
{
    UseOrder();
    std::uint32_t& id = FOrder[row];
    if (id & kEdited) {
        FEdited[id & ~kEdited] = std::move(values);
        return;
    }
    // The row's old bytes stay in the chunk, unreferenced, until Clear. Growing FEdited may move
    // its rows, so a reference from EditableRow must not be kept across this.
    FEdited.push_back(std::move(values));
    id = kEdited | static_cast<std::uint32_t>(FEdited.size() - 1);
}

void TRowStore::Insert(int row, TRow values)
{
    UseOrder();
    FEdited.push_back(std::move(values));
    // A row equal to Count() appends at the end.
    FOrder.insert(FOrder.begin() + row, kEdited | static_cast<std::uint32_t>(FEdited.size() - 1));
    ++FCount;
}

void TRowStore::Erase(int row)
{
    UseOrder();
    const std::uint32_t id = FOrder[row];
    // The slot is emptied but not removed, because removal would shift the indexes held in other
    // ids.
    if (id & kEdited)
        FEdited[id & ~kEdited] = TRow();
    FOrder.erase(FOrder.begin() + row);
    --FCount;
}
