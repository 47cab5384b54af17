#pragma once
// The running program as the components see it: its argument list and its
// file. Programs call ktSetCommandLine(argc, argv) in main (a Qt program
// after constructing its QApplication, which removes Qt's own options such
// as -platform from argv); tests call the setters to inject values. Without
// a call the process's own values are used (/proc/self/cmdline,
// /proc/self/exe).

#include <string>
#include <vector>

void ktSetCommandLine(int argc, const char* const* argv);
// args[0] is the program; the rest are its arguments.
void ktSetCommandLine(std::vector<std::string> args);
// Back to the process's own argument list.
void ktResetCommandLine();
// The program path followed by the arguments.
std::vector<std::string> ktCommandLine();

// Path of the program file.
std::string ktProgramPath();
void ktSetProgramPath(std::string path);   // empty: back to the process's own
// Folder of the program file, ending with "/".
std::string ktProgramFolder();
