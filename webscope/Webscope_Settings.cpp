/*
 * Reads the opt-in settings from an INI file over defaults that leave both off.
 */
#include "Webscope_Settings.h"

#include "ktINI_File.h"
#include "ktProcess.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace webscope {

TWebscopeSettings TWebscopeSettings::Read(const std::string& Path)
{
    TWebscopeSettings settings;
    std::error_code error;
    // The overload with an error code returns false on a failed lookup instead of throwing.
    if (!std::filesystem::is_regular_file(Path, error))
        return settings;
    std::ifstream input(Path, std::ios::binary);
    TktINI_File ini;
    ini.ReadFromText(input);
    settings.OfferLink = ini.ReadInteger("Links", "Offer", 0) == 1;
    // -5 becomes 0, which turns paging off; 25000 becomes 10000.
    settings.PageSize = std::clamp(ini.ReadInteger("Paging", "PageSize", 0), 0, kLargestPage);
    return settings;
}

TWebscopeSettings TWebscopeSettings::ReadBesideProgram()
{
    return Read(ktProgramFolder() + "Webscope.ini");
}

} // namespace webscope
