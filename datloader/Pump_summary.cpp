/*
 * Turns the events of a pump run into counts per table, and those counts into text. Add sends an
 * event to the entry that Current picks, so the counts come out right when one table's events
 * arrive together. Report and StatusLine both build on TableText, so a table reads the same in
 * either. Warnings are kept apart from the tables and show up in StatusLine but not in Report.
 * Counts run on until Clear, so a second run fed without it adds to the first.
 */
#include "Pump_summary.h"

namespace datloader {

namespace {

std::string Counted(long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

void TPumpSummary::Add(const TPumpEvent& event)
{
    // Fetched before the switch, so an event that counts nothing, such as TableStarted, still
    // makes the table's entry, and a table without rows gets its line in the report.
    TTableCounts& counts = Current(event.Table);
    switch (event.Kind) {
    case TPumpEvent::RowLoaded: ++counts.RowsLoaded; break;
    case TPumpEvent::DuplicateKeySkipped: ++counts.DuplicateKeys; break;
    case TPumpEvent::WrongValueCount: ++counts.WrongValueCounts; break;
    case TPumpEvent::RecordRejected: ++counts.Rejected; break;
    case TPumpEvent::Warning: Warnings_.push_back(event.Text); break;
    case TPumpEvent::RecordNotLoaded: counts.Stopped = "stopped at " + event.Text + ", not loaded"; break;
    case TPumpEvent::RecordOutcomeUnknown:
        counts.Stopped = "stopped at " + event.Text +
                         ", loaded or not is unknown: the error came while its commit ran";
        break;
    case TPumpEvent::BatchOutcomeUnknown:
        // Appends, because a record's failure may already have filled Stopped: the text then names
        // that record first and the failed commit after it.
        counts.Stopped += counts.Stopped.empty()
                              ? "stopped at the commit of " + event.Text +
                                    ", loaded or not is unknown: the error came while their commit ran"
                              : "; the commit of " + event.Text + " before it failed: loaded or not is unknown";
        break;
    case TPumpEvent::CheckStarted: counts.Check = true; break;
    case TPumpEvent::RecordChecked: ++counts.Checked; break;
    // Rows and skipped duplicates go back to zero while the other counts stay: 5 rows, 2
    // duplicates and 1 rejected become 0, 0 and 1.
    case TPumpEvent::RolledBack: counts.RowsLoaded = counts.DuplicateKeys = 0; break;
    case TPumpEvent::TableStarted:
    case TPumpEvent::TableCleared: break;
    }
}

void TPumpSummary::Clear()
{
    Tables_.clear();
    Warnings_.clear();
}

// The reference points into Tables_ and is good until the next entry is added or Clear runs.
TTableCounts& TPumpSummary::Current(const std::string& table)
{
    // A section's events arrive together, so only the last entry can match.
    if (Tables_.empty() || Tables_.back().Table != table) {
        Tables_.push_back(TTableCounts{});
        Tables_.back().Table = table;
    }
    return Tables_.back();
}

long TPumpSummary::RowsLoaded() const
{
    long rows = 0;
    for (const TTableCounts& counts : Tables_)
        rows += counts.RowsLoaded;
    return rows;
}

long TPumpSummary::Rejected() const
{
    long rejected = 0;
    for (const TTableCounts& counts : Tables_)
        rejected += counts.Rejected;
    return rejected;
}

std::string TPumpSummary::TableText(const TTableCounts& counts)
{
    if (counts.Check)
        return counts.Table + ": " + Counted(counts.Checked, "record", "records") + " checked" +
               (counts.DuplicateKeys == 0
                    ? ""
                    : ", " + Counted(counts.DuplicateKeys, "duplicate key", "duplicate keys") + " the load would skip") +
               (counts.WrongValueCounts == 0 ? ""
                                             : ", " + Counted(counts.WrongValueCounts, "record", "records") +
                                                   " with a wrong number of values the load would skip");
    // The first three counts are given even at zero; rejects and the stop are named when there are
    // some.
    return counts.Table + ": " + Counted(counts.RowsLoaded, "row", "rows") + " inserted or updated, " +
           Counted(counts.DuplicateKeys, "duplicate key", "duplicate keys") + " skipped, " +
           Counted(counts.WrongValueCounts, "record", "records") + " with a wrong number of values skipped" +
           (counts.Rejected == 0 ? "" : ", " + Counted(counts.Rejected, "record", "records") + " rejected") +
           (counts.Stopped.empty() ? "" : "; " + counts.Stopped);
}

std::string TPumpSummary::Report() const
{
    std::string report;
    for (const TTableCounts& counts : Tables_)
        report += TableText(counts) + "\n";
    return report;
}

std::string TPumpSummary::StatusLine() const
{
    // Left empty when there are tables, which is how the loop knows that the first one takes no
    // separator.
    std::string line = Tables_.empty() ? "No table loaded" : "";
    for (const TTableCounts& counts : Tables_)
        line += (line.empty() ? "" : "; ") + TableText(counts);
    for (const std::string& warning : Warnings_)
        line += ". Warning: " + warning;
    return line;
}

} // namespace datloader
