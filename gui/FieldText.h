#pragma once
// A field's text in the windows. Bytes that are not valid UTF-8 (8-bit text
// in a column of character set NONE) are shown as Windows-1252, as Webscope
// shows them. What a user types goes back in the bytes of the value it
// replaces: Windows-1252 for a value shown that way (where the typed text
// fits it), so the characters the user did not change keep their bytes. An
// empty text clears a field that holds no text (a number or date) to NULL,
// and stays an empty text otherwise.

#include "DBFields.h"

#include <QString>

#include <string>

namespace gui {

QString FieldDisplayText(const std::string& text);

void SetFieldText(TField& field, const QString& text);

} // namespace gui
