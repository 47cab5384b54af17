#pragma once
// Writing what a user typed into a field: an empty text clears a field that
// holds no text (a number or date) to NULL, and stays an empty text otherwise.

#include "DBFields.h"

#include <string>

namespace gui {

inline void SetFieldText(TField& field, const std::string& text)
{
    const bool holdsText = field.DataType() == TFieldType::ftString || field.DataType() == TFieldType::ftMemo;
    if (text.empty() && !holdsText)
        field.Clear();
    else
        field.SetAsString(text);
}

} // namespace gui
