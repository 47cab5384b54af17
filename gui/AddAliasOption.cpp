/*
 * Answers a request to add an alias with one edit of the alias file and an exit status, or with
 * nothing when the option is absent, so that normal start-up can go on. OptionValue takes the
 * first match in argv.
 */
#include "AddAliasOption.h"

#include "AliasFile.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"

#include <cstdio>
#include <exception>
#include <string>

namespace gui {

namespace {

const std::string Option = "--add-alias";

// NAME=LOCATION from "--add-alias NAME=LOCATION" or "--add-alias=NAME=LOCATION".
std::optional<std::string> OptionValue(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // As the last argument the option yields an empty value, which has no "=" and so ends in
        // the message and status 1.
        if (argument == Option)
            return i + 1 < argc ? argv[i + 1] : std::string();
        if (argument.starts_with(Option + "="))
            return argument.substr(Option.size() + 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<int> AnswerAddAlias(int argc, char** argv, const char* program)
{
    const std::optional<std::string> value = OptionValue(argc, argv);
    if (!value)
        return std::nullopt;
    // The first "=" divides: "emp=/data/a=b.fdb" gives the name "emp" and the location
    // "/data/a=b.fdb".
    const auto split = value->find('=');
    if (split == std::string::npos) {
        std::fprintf(stderr, "%s: %s needs NAME=LOCATION\n", program, Option.c_str());
        return 1;
    }
    ktSetCommandLine(argc, argv);
    try {
        const std::string file = AddAlias(value->substr(0, split), value->substr(split + 1));
        std::printf("%s: the alias %s is in %s\n", program, value->substr(0, split).c_str(), file.c_str());
        FreeFirebird_Location();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        FreeFirebird_Location();
        return 1;
    }
}

} // namespace gui
