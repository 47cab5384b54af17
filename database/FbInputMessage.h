#pragma once
// The input message of a prepared statement: the values of its "?" markers
// laid out for the client library. Text goes as UTF-8 VARCHAR for the server
// to convert; a BLOB parameter gets a new BLOB holding its value. The layout
// is built on first use and again only when a value outgrows the room it
// gave, so a statement run for many rows makes no metadata calls per run.
// Used inside the layer only.

#include "DBValues.h"
#include "FbRef.h"

#include <firebird/Interface.h>

#include <vector>

class TFbInputMessage {
public:
    // Reads the statement's parameters; the statement must outlive the message.
    explicit TFbInputMessage(Firebird::IStatement* statement);

    // Writes `params` into the message (BLOBs are created in `transaction`).
    // EDatabaseError for a wrong number of values or a text too long for any column.
    void Fill(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
              const std::vector<TFbParam>& params);
    // What Fill wrote: null metadata and buffer when the statement has no parameters.
    Firebird::IMessageMetadata* Metadata() const { return FMetadata.get(); }
    unsigned char* Buffer() { return FBuffer.empty() ? nullptr : FBuffer.data(); }

private:
    struct TSlot {
        unsigned DeclaredType = 0;  // SQL_* without the nullable bit
        bool Raw = false;           // bytes in the declared type, as given
        unsigned Room = 0;          // bytes of text the layout holds
        unsigned Offset = 0;
        unsigned NullOffset = 0;
        unsigned Length = 0;
        bool SentAsText() const;
    };
    bool Fits(const std::vector<TFbParam>& params) const;
    void Build(const std::vector<TFbParam>& params);
    void Write(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const TSlot& slot,
               const TFieldValue& value);

    TRef<Firebird::IMessageMetadata> FDeclared;
    std::vector<TSlot> FSlots;
    TRef<Firebird::IMessageMetadata> FMetadata;
    std::vector<unsigned char> FBuffer;
};
