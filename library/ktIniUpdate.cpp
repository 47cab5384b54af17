/*
 * Re-reads, changes and saves an INI model while one lock object lives; a file that does not exist
 * yet skips the re-read.
 */
#include "ktIniUpdate.h"

#include "ktFileLock.h"
#include "ktFileUtils.h"
#include "ktINI_File.h"

#include <sstream>

void ktUpdateIniFile(TktINI_File& ini, const std::function<void()>& change)
{
    const std::string path = ini.FullPath();
    TktFileLock lock(path);
    if (ktFileExists(path)) {
        std::istringstream text(ktReadFile(path));
        ini.ReadFromText(text);
    }
    change();
    ini.SetWriteMode(ktWM_AddSection);
    ini.Save();
}
