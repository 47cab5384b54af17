#pragma once
// The command-line way to add an alias, for scripts and machines without a
// display: "--add-alias NAME=LOCATION" (with /ini=FILE naming the alias file
// when wanted) adds it and ends the program without opening a window.

#include <optional>

namespace gui {

// The exit status when the command line asked to add an alias (0 when it
// was added, 1 when not, with the reason on standard error), else nothing.
std::optional<int> AnswerAddAlias(int argc, char** argv, const char* program);

} // namespace gui
