#pragma once
// The page counters of a connection, as the engine keeps them since it
// attached: pages read from disk, written to disk, fetched from the page
// cache, and marked as changed. The difference of two readings gives the
// work done between them.

#include <cstdint>

class TIBDatabase;

struct TDatabaseCounters {
    std::int64_t Reads = 0;
    std::int64_t Writes = 0;
    std::int64_t Fetches = 0;
    std::int64_t Marks = 0;

    TDatabaseCounters& operator+=(const TDatabaseCounters& other);
    TDatabaseCounters& operator-=(const TDatabaseCounters& other);
    friend TDatabaseCounters operator-(TDatabaseCounters a, const TDatabaseCounters& b) { return a -= b; }
    bool operator==(const TDatabaseCounters&) const = default;
};

// One reading, a round trip to the server. EDatabaseError when not
// connected, EIBInterBaseError on a lost connection.
TDatabaseCounters ReadDatabaseCounters(TIBDatabase& database);
