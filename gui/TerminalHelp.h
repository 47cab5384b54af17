#pragma once
// The command line help of a windowed program where no window can be shown:
// the program's INI component reads the command line as it would while the
// window loads, and a help text it shows goes to standard output.

#include <functional>

class TktINI_File;

namespace gui {

// Sets the INI component up with `configure`, lets it read the command line
// (not its file) and returns true when that asked for the help, which has
// then been written to standard output.
bool ShowHelpOnTerminal(int argc, char** argv, const std::function<void(TktINI_File&)>& configure);

// Whether an argument is "--help", "-h" or "/?".
bool HelpAsked(int argc, const char* const* argv);

} // namespace gui
