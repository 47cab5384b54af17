/*
 * Reads the alias names through the registry; a failure partway discards the names already
 * collected.
 */
#include "AliasNames.h"

#include "ErrorBox.h"
#include "Firebird_Location_DM.h"

namespace gui {

TStringList ReadAliasNames()
{
    TStringList names;
    try {
        Firebird_Location().ktINI_File1->ReadSection("Databases", names);
    } catch (...) {
        ShowCurrentException();
        names.Clear();
    }
    return names;
}

} // namespace gui
