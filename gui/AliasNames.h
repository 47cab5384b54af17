#pragma once
// The alias names of the alias file, for the windows that list them.

#include "TStringList.h"

namespace gui {

// The keys of the alias file's "Databases" section, in file order. An error
// reading the file goes to the error box and gives no names, so that the
// window that asks still opens.
TStringList ReadAliasNames();

} // namespace gui
