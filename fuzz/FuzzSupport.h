#pragma once
// What the fuzz targets share: failing with a message, a scratch folder in
// memory, silent dialogs, and INI models compared as plain maps.

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>
#include <vector>

class TktINI_File;

namespace fuzz {

// Prints what went wrong and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fail(what);
}

// A path in this process's scratch folder, which lies in memory.
std::string ScratchFile(const std::string& name);

// Message boxes answer OK and file dialogs Cancel, without a word.
void InstallSilentDialogs();

// Sections and keys upper-cased (as the model compares them) to values.
using TIniSnapshot = std::map<std::string, std::map<std::string, std::string>>;
TIniSnapshot Snapshot(TktINI_File& ini);
std::string Describe(const TIniSnapshot& snapshot);

// The model of a text read as an INI file.
TIniSnapshot ReadBack(const std::string& text);

std::string UpperAscii(std::string text);

// Lines split at CR LF, LF or a lone CR, a leading byte-order mark removed.
std::vector<std::string> SplitLines(std::string text);

// A text of up to `maxLength` bytes drawn from `alphabet`.
std::string TextFrom(FuzzedDataProvider& input, const std::string& alphabet, size_t maxLength);

} // namespace fuzz
