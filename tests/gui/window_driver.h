#pragma once
// The start every driver of a program's real window makes (screenshots,
// benchmark probes): its arguments checked, a display, the program's command
// line on an alias file, errors to standard error and the application.

#include <functional>

struct TWindowDriver {
    const char* Name;      // the driver's own name, for its messages
    const char* Usage;     // its arguments, as the usage line shows them
    bool ArgumentsFit;     // the caller's check of the argument count
    const char* Program;   // the program whose command line it sees ("/ini" and AliasFile)
    const char* AliasFile;
    const char* Title;     // the application's title
};

// Status 2 for wrong arguments or no display; else what drive() returns.
int RunWindowDriver(int argc, char** argv, const TWindowDriver& driver, const std::function<int()>& drive);
