/*
 * Reads a connection's four page counters with one information request, and adds or subtracts
 * readings field by field.
 */
#include "DatabaseCounters.h"

#include "FbClient.h"
#include "IBDatabase.h"
#include "InfoAnswer.h"

#include <ibase.h>

TDatabaseCounters& TDatabaseCounters::operator+=(const TDatabaseCounters& other)
{
    Reads += other.Reads;
    Writes += other.Writes;
    Fetches += other.Fetches;
    Marks += other.Marks;
    return *this;
}

// Subtracting an earlier reading leaves the work since then: Reads of 120 less 100 gives 20.
TDatabaseCounters& TDatabaseCounters::operator-=(const TDatabaseCounters& other)
{
    Reads -= other.Reads;
    Writes -= other.Writes;
    Fetches -= other.Fetches;
    Marks -= other.Marks;
    return *this;
}

TDatabaseCounters ReadDatabaseCounters(TIBDatabase& database)
{
    // isc_info_end closes the list of requested items.
    const unsigned char items[] = {isc_info_reads, isc_info_writes, isc_info_fetches, isc_info_marks, isc_info_end};
    Firebird::IAttachment* attachment = database.CheckedHandle();
    const TInfoAnswer answer([&](unsigned size, unsigned char* buffer) {
        // getInfo reports failure through the status object, so s.Check() has to follow it before
        // the buffer is used.
        fbclient::TStatus s;
        attachment->getInfo(s.get(), sizeof items, items, size, buffer);
        s.Check();
    });
    TDatabaseCounters counters;
    counters.Reads = InfoInteger(answer.Find(isc_info_reads));
    counters.Writes = InfoInteger(answer.Find(isc_info_writes));
    counters.Fetches = InfoInteger(answer.Find(isc_info_fetches));
    counters.Marks = InfoInteger(answer.Find(isc_info_marks));
    return counters;
}
