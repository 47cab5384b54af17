/*
 * Turns one set of parameter values into the byte message a prepared statement runs with. The
 * constructor records the declared types; Fill checks the values, has Build make a new layout when
 * there is none or Fits refuses the present one, and lets Write put each value in its slot. The
 * slots carry the offsets from Build to Write, so slots, metadata and buffer must always come from
 * the same Build.
 */
#include "FbInputMessage.h"

#include "DBErrors.h"
#include "FbClient.h"

#include <algorithm>
#include <bit>
#include <cstring>

using namespace Firebird;
using fbclient::TStatus;

namespace {

const unsigned kCharSetUtf8 = 4;
// The longest text a column other than a BLOB holds, in bytes. Longer values
// are refused before sending: past 65535 bytes the 2-byte length of the
// message's VARCHAR would wrap and the server would store the text cut short.
const size_t kLongestText = 32765;
// The least room a text gets, so that short values of varying length share a layout.
const size_t kLeastRoom = 32;

template <typename T> void WriteAt(unsigned char* p, T value) { std::memcpy(p, &value, sizeof value); }

// Room for a text of `bytes`: the next power of two, within the longest text.
unsigned RoomFor(size_t bytes)
{
    // For example, 5 bytes get 32, 33 get 64, and 20000 get 32765 instead of 32768. The cap still
    // holds every text that passes the length check in Fill.
    return static_cast<unsigned>(std::min(std::bit_ceil(std::max(bytes, kLeastRoom)), kLongestText));
}

} // namespace

bool TFbInputMessage::TSlot::SentAsText() const { return !Raw && DeclaredType != SQL_BLOB; }

TFbInputMessage::TFbInputMessage(IStatement* statement)
{
    TStatus s;
    FDeclared = TRef<IMessageMetadata>(statement->getInputMetadata(s.get()));
    s.Check();
    FSlots.resize(FDeclared->getCount(s.get()));
    s.Check();
    for (unsigned i = 0; i < FSlots.size(); ++i) {
        FSlots[i].DeclaredType = FDeclared->getType(s.get(), i) & ~1u;
        s.Check();
    }
}

void TFbInputMessage::Fill(IAttachment* attachment, ITransaction* transaction, const std::vector<TFbParam>& params)
{
    if (params.size() != FSlots.size())
        throw EDatabaseError("The statement has " + std::to_string(FSlots.size()) + " parameters, " +
                             std::to_string(params.size()) + " values were given");
    if (FSlots.empty())
        return;
    // All lengths are checked before the first Write, so a text that is too long is refused before
    // any BLOB has been created for this run.
    for (size_t i = 0; i < params.size(); ++i)
        if (FSlots[i].DeclaredType != SQL_BLOB && !params[i].Raw && params[i].Value.Data.size() > kLongestText)
            throw EDatabaseError("A text value of " + std::to_string(params[i].Value.Data.size()) +
                                 " bytes is longer than the " + std::to_string(kLongestText) +
                                 " bytes a column holds");
    if (!FMetadata.get() || !Fits(params))
        Build(params);
    for (size_t i = 0; i < params.size(); ++i)
        Write(attachment, transaction, FSlots[i], params[i].Value);
}

bool TFbInputMessage::Fits(const std::vector<TFbParam>& params) const
{
    for (size_t i = 0; i < params.size(); ++i) {
        const TSlot& slot = FSlots[i];
        if (slot.Raw != params[i].Raw || (slot.SentAsText() && params[i].Value.Data.size() > slot.Room))
            return false;
    }
    return true;
}

void TFbInputMessage::Build(const std::vector<TFbParam>& params)
{
    TStatus s;
    TRef<IMetadataBuilder> builder(FDeclared->getBuilder(s.get()));
    s.Check();
    for (unsigned i = 0; i < FSlots.size(); ++i) {
        TSlot& slot = FSlots[i];
        slot.Raw = params[i].Raw;
        if (!slot.SentAsText())
            continue;
        // Room never shrinks, so a rebuild caused by one parameter keeps what the others have
        // gained, and rows of alternating lengths do not cause a rebuild each time.
        slot.Room = std::max(slot.Room, RoomFor(params[i].Value.Data.size()));
        // Only text slots are changed. Raw and BLOB slots keep the declared type and length, since
        // the builder starts from the declared metadata.
        builder->setType(s.get(), i, SQL_VARYING);
        builder->setSubType(s.get(), i, 0);
        builder->setScale(s.get(), i, 0);
        builder->setCharSet(s.get(), i, kCharSetUtf8);
        builder->setLength(s.get(), i, slot.Room);
        s.Check();
    }
    FMetadata = TRef<IMessageMetadata>(builder->getMetadata(s.get()));
    s.Check();
    FBuffer.assign(FMetadata->getMessageLength(s.get()), 0);
    s.Check();
    // Every slot is read again, because widening one text can move the slots behind it.
    for (unsigned i = 0; i < FSlots.size(); ++i) {
        FSlots[i].Offset = FMetadata->getOffset(s.get(), i);
        FSlots[i].NullOffset = FMetadata->getNullOffset(s.get(), i);
        FSlots[i].Length = FMetadata->getLength(s.get(), i);
        s.Check();
    }
}

void TFbInputMessage::Write(IAttachment* attachment, ITransaction* transaction, const TSlot& slot,
                            const TFieldValue& value)
{
    unsigned char* data = FBuffer.data() + slot.Offset;
    // Written for every value, null or not, because the buffer still holds the flags of the
    // previous run.
    WriteAt<short>(FBuffer.data() + slot.NullOffset, value.Null ? -1 : 0);
    if (value.Null)
        return;
    if (slot.Raw) {
        // The limit keeps a value longer than its slot from running into the next one.
        std::memcpy(data, value.Data.data(), std::min<size_t>(slot.Length, value.Data.size()));
    } else if (slot.DeclaredType == SQL_BLOB) {
        TStatus s;
        ISC_QUAD id{};
        TRef<IBlob> blob(attachment->createBlob(s.get(), transaction, &id, 0, nullptr));
        s.Check();
        // A value of 70000 bytes goes as pieces of 32768, 32768 and 4464. An empty value sends no
        // piece and gives an empty BLOB, which is not the same as NULL.
        for (size_t at = 0; at < value.Data.size(); at += 32768) {
            unsigned piece = static_cast<unsigned>(std::min<size_t>(32768, value.Data.size() - at));
            blob->putSegment(s.get(), piece, value.Data.data() + at);
            s.Check();
        }
        blob->close(s.get());
        s.Check();
        // A successful close has released the BLOB, so the pointer is dropped without a second
        // release. If an earlier check raises, TRef still releases it.
        blob.take();
        WriteAt(data, id);
    } else {
        // A VARCHAR is a 2-byte length followed by the text; the check in Fill keeps the size
        // within those two bytes.
        WriteAt<unsigned short>(data, static_cast<unsigned short>(value.Data.size()));
        std::memcpy(data + 2, value.Data.data(), value.Data.size());
    }
}
