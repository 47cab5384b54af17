/*
 * Helpers for fuzz targets: reporting a finding, replacing dialogs, scratch files, comparable INI
 * contents and text made from fuzz input. Snapshot reduces an INI object to a map with upper-case
 * names; ReadBack does the same from text, so that two states can be compared and Describe can
 * print them.
 */
#include "FuzzSupport.h"

#include "ktDialogs.h"
#include "ktINI_File.h"
#include "ktTextEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace fuzz {
namespace {

// Answers at once in place of a user: file dialogs as if cancelled, message boxes with OK. A run
// therefore never waits for input.
class TSilentDialogs : public TktDialogs {
public:
    std::optional<std::string> OpenFileDialog(const TktFileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileDialog(const TktFileDialogRequest&) override { return std::nullopt; }
    TktModalResult MessageBox(const std::string&, const std::string&, TktMsgButtons, TktMsgIcon) override
    {
        return TktModalResult::OK;
    }
};

// Made once per process, removed when it ends.
class TScratchFolder {
public:
    TScratchFolder()
    {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        // The process id keeps fuzzers that run side by side out of each other's files.
        Path_ = std::string(base) + "/suite-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(Path_);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::filesystem::remove_all(Path_, ignored);
    }
    const std::string& Path() const { return Path_; }

private:
    std::string Path_;
};

} // namespace

void Fail(const std::string& what)
{
    std::fprintf(stderr, "\n*** finding: %s\n", what.c_str());
    // Ends the process abnormally, which a fuzzer records as a crash together with the input;
    // static destructors do not run.
    std::abort();
}

std::string ScratchFile(const std::string& name)
{
    // Created at the first call and shared by the later ones, so the same name gives the same path
    // within a process.
    static TScratchFolder folder;
    return folder.Path() + "/" + name;
}

void InstallSilentDialogs()
{
    // Static, so that the installed pointer stays valid after this function returns.
    static TSilentDialogs dialogs;
    ktSetDialogs(&dialogs);
}

TIniSnapshot Snapshot(TktINI_File& ini)
{
    TIniSnapshot snapshot;
    TStringList sections;
    ini.ReadSections(sections);
    for (const std::string& section : sections) {
        TStringList keys;
        ini.ReadSection(section, keys);
        // The entry is made even for a section without keys. Names that differ only in ASCII case
        // share one entry, where the later value replaces the earlier.
        auto& values = snapshot[UpperAscii(section)];
        for (const std::string& key : keys)
            values[UpperAscii(key)] = ini.ReadString(section, key);
    }
    return snapshot;
}

std::string Describe(const TIniSnapshot& snapshot)
{
    std::string text;
    for (const auto& [section, keys] : snapshot) {
        text += "[" + section + "]\n";
        for (const auto& [key, value] : keys)
            text += "  " + key + " = " + value + "\n";
    }
    return text;
}

TIniSnapshot ReadBack(const std::string& text)
{
    TktINI_File ini;
    std::istringstream input(text);
    ini.ReadFromText(input);
    return Snapshot(ini);
}

// Changes only a to z, whatever the locale, so the bytes of multi-byte UTF-8 characters stay as
// they are.
std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Takes CR, LF and CR LF each as one line end: "a\r\n\rb" gives "a", an empty line and "b". A line
// end at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string text)
{
    ktStripByteOrderMark(text);
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(std::move(line));
        // A moved-from string has no specified content, so it is emptied before the next line.
        line.clear();
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// The alphabet must not be empty, since size() - 1 would wrap around. The text is shorter than the
// drawn length when the input runs out first.
std::string TextFrom(FuzzedDataProvider& input, const std::string& alphabet, size_t maxLength)
{
    const size_t length = input.ConsumeIntegralInRange<size_t>(0, maxLength);
    std::string text;
    for (size_t i = 0; i < length && input.remaining_bytes() > 0; ++i)
        text += alphabet[input.ConsumeIntegralInRange<size_t>(0, alphabet.size() - 1)];
    return text;
}

} // namespace fuzz
