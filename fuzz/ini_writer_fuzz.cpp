// The INI writers: any old file and any series of writes of representable
// keys and values, saved in one write mode and read back.
//  - update: the keys of the old file get the values written, no key is added;
//  - generate: the model as it stands;
//  - add-section: the current section holds the model's keys, and every line
//    outside that section stays as it was.

#include "FuzzSupport.h"

#include "ktCommon.h"
#include "ktFileUtils.h"
#include "ktINI_File.h"

#include <fstream>

namespace {

const std::string kNameCharacters = "abcXYZ019 _.-$#!=;:'/[]";
const std::string kValueCharacters = "abcXYZ019 _.-$#!=;:'/[]\xC3\xA9\t";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Keys and values as a file can hold them: no blanks at either end, no "="
// in a key, no key beginning with a comment character or "[". A value is
// not empty: an empty one leaves an updated key with its old value.
bool Representable(const std::string& text, bool isKey)
{
    if (text.empty() || IsBlank(text.front()) || IsBlank(text.back()))
        return false;
    if (!isKey)
        return true;
    return text.find('=') == std::string::npos && std::string(" /;:'[").find(text.front()) == std::string::npos;
}

std::string Pick(FuzzedDataProvider& input, const std::vector<std::string>& known, const std::string& alphabet)
{
    if (!known.empty() && input.ConsumeBool())
        return known[input.ConsumeIntegralInRange<size_t>(0, known.size() - 1)];
    return fuzz::TextFrom(input, alphabet, 8);
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The lines outside `section` (upper-cased), blank lines left out.
std::vector<std::string> LinesOutside(const std::string& text, const std::string& section)
{
    std::vector<std::string> kept;
    bool inside = false;
    for (const std::string& line : fuzz::SplitLines(text)) {
        const std::string trimmed = Trim_kt(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const std::string name = trimmed.size() < 2 ? "" : trimmed.substr(1, trimmed.size() - 2);
            inside = fuzz::UpperAscii(name) == section;
        }
        if (!inside && !trimmed.empty())
            kept.push_back(line);
    }
    return kept;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InstallSilentDialogs();
    FuzzedDataProvider input(data, size);
    const auto mode = static_cast<TktINI_File_WriteMode>(input.ConsumeIntegralInRange(0, 2));
    const std::string oldText = input.ConsumeRandomLengthString(2048);
    const std::string file = fuzz::ScratchFile("written.ini");
    WriteFile(file, oldText);

    TktINI_File ini;
    ini.SetFilename(file);
    ini.SetMakeBackup(false);
    std::ifstream oldFile(file, std::ios::binary);
    ini.ReadFromText(oldFile);
    const fuzz::TIniSnapshot before = fuzz::Snapshot(ini);

    std::vector<std::string> sectionNames, keyNames;
    for (const auto& [section, keys] : before) {
        sectionNames.push_back(section);
        for (const auto& entry : keys)
            keyNames.push_back(entry.first);
    }
    fuzz::TIniSnapshot written;
    const int writes = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < writes && input.remaining_bytes() > 0; ++i) {
        const std::string section = Pick(input, sectionNames, kNameCharacters);
        const std::string key = Pick(input, keyNames, kNameCharacters);
        const std::string value = fuzz::TextFrom(input, kValueCharacters, 12);
        if (!Representable(section, false) || section.find(']') != std::string::npos ||
            !Representable(key, true) || !Representable(value, false))
            continue;
        ini.WriteString(section, key, value);
        written[fuzz::UpperAscii(section)][fuzz::UpperAscii(key)] = value;
    }
    const fuzz::TIniSnapshot model = fuzz::Snapshot(ini);
    const std::string current = fuzz::UpperAscii(ini.CurrentSection());

    ini.SetWriteMode(mode);
    ini.SaveToFile(file);
    const std::string newText = ktReadFile(file);
    const fuzz::TIniSnapshot after = fuzz::ReadBack(newText);
    const std::string shown = "\nold file:\n" + oldText + "\nnew file:\n" + newText;

    switch (mode) {
    case ktWM_Update: {
        fuzz::TIniSnapshot expected = before;
        for (const auto& [section, keys] : written)
            for (const auto& [key, value] : keys)
                if (expected.count(section) && expected[section].count(key))
                    expected[section][key] = value;
        fuzz::Check(after == expected, "update mode: expected\n" + fuzz::Describe(expected) + "read back\n" +
                                           fuzz::Describe(after) + shown);
        break;
    }
    case ktWM_Generate:
        fuzz::Check(after == model, "generate mode: expected\n" + fuzz::Describe(model) + "read back\n" +
                                        fuzz::Describe(after) + shown);
        break;
    case ktWM_AddSection: {
        if (current == fuzz::UpperAscii(TktINI_File::StartOfFile))
            break; // the start of the file has no header to find
        const auto holds = [&](const fuzz::TIniSnapshot& s) {
            return s.count(current) ? s.at(current) : std::map<std::string, std::string>();
        };
        fuzz::Check(holds(after) == holds(model), "add-section mode: section [" + current +
                                                      "] differs from the model" + shown);
        fuzz::Check(LinesOutside(oldText, current) == LinesOutside(newText, current),
                    "add-section mode: lines outside [" + current + "] changed\nbefore:\n" +
                        Joined(LinesOutside(oldText, current)) + "after:\n" +
                        Joined(LinesOutside(newText, current)) + shown);
        break;
    }
    }
    return 0;
}
