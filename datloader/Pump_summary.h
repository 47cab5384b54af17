#pragma once
// Counts of one pump run, per table in the order the tables were loaded.

#include <string>
#include <vector>

#include "Datloader_pump.h"

namespace datloader {

struct TTableCounts {
    std::string Table;
    long RowsLoaded = 0;          // inserted or updated
    long DuplicateKeys = 0;       // skipped for a duplicate key
    long WrongValueCounts = 0;    // skipped for a wrong number of values
    long Rejected = 0;            // failed and written to the rejects file
    bool Check = false;           // checked, not loaded: the counts are what the load would do
    long Checked = 0;             // records a check met
    std::string Stopped;          // where an error ended the run in this table, and that record's fate
};

class TPumpSummary {
public:
    // Feed every event of a run.
    void Add(const TPumpEvent& event);
    void Clear();

    const std::vector<TTableCounts>& Tables() const { return Tables_; }
    // What looked like mistakes in the data file, in the order met.
    const std::vector<std::string>& Warnings() const { return Warnings_; }
    long RowsLoaded() const;
    long Rejected() const;

    // One line per table, each ended by a line feed (no warnings).
    std::string Report() const;
    // All tables and then the warnings on one line, for a status bar.
    std::string StatusLine() const;

private:
    static std::string TableText(const TTableCounts& counts);
    TTableCounts& Current(const std::string& table);

    std::vector<TTableCounts> Tables_;
    std::vector<std::string> Warnings_;
};

} // namespace datloader
