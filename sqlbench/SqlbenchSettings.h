#pragma once
// Sqlbench's own settings, in sqlbench.ini: beside the program when the file
// is there, else in the per-user configuration folder (created by the first
// save), or the file named by /ini.

#include "ktINI_File.h"

#include <memory>
#include <string>

class TSqlbenchSettings {
public:
    // Reads the command line and the file; a file that cannot be read
    // leaves the settings empty.
    TSqlbenchSettings();

    // The INI component's settings, also used to answer --help without a display.
    static void ConfigureIniFile(TktINI_File& ini);

    // The alias chosen last, empty when none was.
    std::string LastAlias();
    // Remembers the alias at once, keeping the file's other sections.
    void SetLastAlias(const std::string& Alias);

    // Whether the window starts in Manual transaction mode (else Autocommit).
    bool ManualTransactions();
    // Remembers the mode at once, keeping the file's other sections.
    void SetManualTransactions(bool manual);

    // Where the settings are read from and saved to.
    std::string FullPath() const { return ktINI_File1->FullPath(); }

    std::unique_ptr<TktINI_File> ktINI_File1;

private:
    void Save(const std::string& key, const std::string& value);
};
