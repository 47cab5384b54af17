// The command line: an argument vector built from generated options and
// values (and any bytes) goes through the parser; the options and values
// given come back from the parameter lookup, and the known-option check
// agrees with the list it was given.

#include "FuzzSupport.h"

#include "ktINI_File.h"
#include "ktProcess.h"

#include <set>

namespace {

const std::string kNameCharacters = "abcdefgxyz0123456789_";
const std::string kWordCharacters = "abcXYZ019_.:,+!";

struct TOption {
    std::string Name;
    std::string Value; // words joined by one blank; empty for a flag
};

// The option as arguments, in one of the forms a user may type.
void AddArguments(const TOption& option, int form, std::vector<std::string>& args)
{
    static const char* const prefixes[] = {"/", "-", "--"};
    const std::string head = prefixes[form % 3] + option.Name;
    if (option.Value.empty()) {
        args.push_back(head);
        return;
    }
    if (form >= 3) {
        args.push_back(head + "=" + option.Value);
        return;
    }
    args.push_back(head);
    size_t start = 0;
    while (start <= option.Value.size()) {
        const size_t blank = option.Value.find(' ', start);
        const size_t end = blank == std::string::npos ? option.Value.size() : blank;
        args.push_back(option.Value.substr(start, end - start));
        start = end + 1;
    }
}

std::string WordsFrom(FuzzedDataProvider& input)
{
    std::string value;
    const int words = input.ConsumeIntegralInRange(0, 3);
    for (int w = 0; w < words; ++w) {
        const std::string word = fuzz::TextFrom(input, kWordCharacters, 6);
        if (!word.empty())
            value += (value.empty() ? "" : " ") + word;
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InstallSilentDialogs();
    FuzzedDataProvider input(data, size);

    std::set<std::string> listed;
    std::string parms;
    const int listedCount = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < listedCount; ++i) {
        const std::string name = "o" + fuzz::TextFrom(input, kNameCharacters, 4);
        listed.insert(fuzz::UpperAscii(name));
        parms += (parms.empty() ? "/" : ";/") + name;
    }

    std::vector<std::string> args{"program"};
    std::vector<TOption> options;
    const int optionCount = input.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < optionCount && input.remaining_bytes() > 0; ++i) {
        TOption option{"o" + fuzz::TextFrom(input, kNameCharacters, 4), WordsFrom(input)};
        AddArguments(option, input.ConsumeIntegralInRange(0, 5), args);
        options.push_back(option);
    }
    const bool anyBytes = input.ConsumeBool();
    if (anyBytes)
        args.push_back(input.ConsumeRemainingBytesAsString());

    ktSetCommandLine(args);
    TktINI_File ini;
    ini.SetCmdLineParms(parms);
    ini.OnCmdLnHelp = [](std::string& help) { help.clear(); };
    ini.ParseCmdLine();

    if (anyBytes)
        return 0; // any bytes after the options: the parser only has to answer
    std::set<std::string> seen;
    bool allListed = true;
    for (const TOption& option : options) {
        const std::string upper = fuzz::UpperAscii(option.Name);
        allListed = allListed && listed.count(upper);
        if (!seen.insert(upper).second)
            continue; // the first of equal names counts
        const std::string expected = option.Value.empty() ? TktINI_File::NullValue : option.Value;
        const std::string found = ini.CmdLineParm(option.Name);
        fuzz::Check(found == expected, "option " + option.Name + ": expected \"" + expected + "\", found \"" + found +
                                           "\"");
    }
    fuzz::Check(ini.CmdLineKnown() == allListed,
                "the known-option check answers " + std::string(allListed ? "false" : "true") + " for \"" + parms +
                    "\"");
    return 0;
}
