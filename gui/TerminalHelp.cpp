/*
 * Lets an INI component read the command line while a console dialog object, put in place for the
 * length of the call, prints its messages. The result is whether termination has been requested by
 * then.
 */
#include "TerminalHelp.h"

#include "ktDialogs.h"
#include "ktINI_File.h"
#include "ktProcess.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace gui {

namespace {

// Messages go to standard output, one line each.
class TStandardOutputDialogs : public TktConsoleDialogs {
public:
    TktModalResult MessageBox(const std::string& text, const std::string&, TktMsgButtons, TktMsgIcon) override
    {
        std::string lines = text;
        // Only the CR of each CR LF goes: "a\r\nb" prints as "a\nb", and a lone CR stays.
        for (std::string::size_type at; (at = lines.find("\r\n")) != std::string::npos;)
            lines.erase(at, 1);
        if (!lines.empty() && lines.back() != '\n')
            lines += '\n';
        std::fputs(lines.c_str(), stdout);
        std::fflush(stdout);
        return TktModalResult::OK;
    }
};

} // namespace

bool ShowHelpOnTerminal(int argc, char** argv, const std::function<void(TktINI_File&)>& configure)
{
    ktSetCommandLine(argc, argv);
    TStandardOutputDialogs terminal;
    TktDialogsScope scope(terminal);
    TktINI_File ini;
    configure(ini);
    // Comes after `configure`, so that a setting made there cannot turn the opening back on.
    ini.SetOpenOnLoad(false);
    ini.Loaded();
    return ktTerminateRequested();
}

bool HelpAsked(int argc, const char* const* argv)
{
    // Starts at 1 to skip the program name; the match is whole and case-sensitive, so "-H" does
    // not count.
    for (int i = 1; i < argc; ++i)
        for (const char* help : {"--help", "-h", "/?"})
            if (std::strcmp(argv[i], help) == 0)
                return true;
    return false;
}

} // namespace gui
