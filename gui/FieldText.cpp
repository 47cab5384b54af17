/*
 * Converts between a field's stored bytes and the text on screen, in both directions.
 */
#include "FieldText.h"

#include "ktTextEncoding.h"

namespace gui {

QString FieldDisplayText(const std::string& text)
{
    return QString::fromStdString(ktAsValidUtf8(text));
}

void SetFieldText(TField& field, const QString& text)
{
    const bool holdsText = field.DataType() == TFieldType::ftString || field.DataType() == TFieldType::ftMemo;
    if (text.isEmpty() && !holdsText) {
        field.Clear();
        return;
    }
    const std::string typed = text.toStdString();
    // The old value decides the encoding: if it is not valid UTF-8, a typed é is stored as the
    // single byte E9. Text that does not fit Windows-1252 goes on as UTF-8.
    if (holdsText && !field.IsNull() && !ktIsValidUtf8(field.Value().Data)) {
        if (std::optional<std::string> bytes = ktUtf8ToWindows1252(typed)) {
            field.SetAsString(*bytes);
            return;
        }
    }
    field.SetAsString(typed);
}

} // namespace gui
