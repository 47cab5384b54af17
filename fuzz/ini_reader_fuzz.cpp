// The INI reader: any bytes read into the model; every accessor answers, and
// a save in generate mode reads back as the same sections, keys and values.

#include "FuzzSupport.h"

#include "ktFileUtils.h"
#include "ktINI_File.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Comes first, so that a message box raised while reading gets its answer and does not hold up
    // the run.
    fuzz::InstallSilentDialogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TktINI_File ini;
    std::istringstream input(text);
    ini.ReadFromText(input);

    TStringList sections;
    ini.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        TStringList keys;
        ini.ReadSection(sections.Strings(s), keys);
        for (int k = 0; k < keys.Count(); ++k) {
            // Any text may stand here, so the numbers are not compared; the two calls only have to
            // return.
            ini.ReadInteger(sections.Strings(s), keys.Strings(k), 0);
            ini.ReadFloat(sections.Strings(s), keys.Strings(k), 0.0L);
            // This must hold for repeated names in the input too: position and name have to lead
            // to the same value.
            fuzz::Check(ini.ReadStringAt(s, k) == ini.ReadString(sections.Strings(s), keys.Strings(k)),
                        "a key read by position differs from the same key read by name: " + keys.Strings(k));
        }
    }
    // Taken before the save, so the file is compared with the model as it was read. A snapshot
    // upper-cases names, so a change of case alone does not count.
    const fuzz::TIniSnapshot model = fuzz::Snapshot(ini);

    const std::string file = fuzz::ScratchFile("generated.ini");
    ini.SetWriteMode(ktWM_Generate);
    ini.SaveToFile(file);
    const fuzz::TIniSnapshot back = fuzz::ReadBack(ktReadFile(file));
    fuzz::Check(back == model, "a generated file reads back differently\nmodel:\n" + fuzz::Describe(model) +
                                   "read back:\n" + fuzz::Describe(back));
    return 0;
}
