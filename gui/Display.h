#pragma once
// Whether a windowed program can open its windows here. Qt aborts the process
// when its platform plugin finds no display, so programs ask first.

namespace gui {

// True when the window system Qt would use (the -platform option, else
// QT_QPA_PLATFORM, else the session's default) can be reached. Platforms that
// need no display server, such as "offscreen", count as reachable.
bool DisplayAvailable(int argc, const char* const* argv);

// Says on standard error that `program` needs a display and found none.
void ReportNoDisplay(const char* program);

} // namespace gui
