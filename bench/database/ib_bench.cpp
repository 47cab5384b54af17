// Reads a table through the database layer and prints timings.
//   ib_bench first <location> [runs]  open "select * from T" and read its first 1,000 rows
//                                      (median of the runs after one warm-up run)
//   ib_bench all <location>            read every row, taking each field's display text

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Reads rows from the current one until `limit` rows were read or the end; returns the text bytes seen.
size_t ReadRows(TIBQuery& query, long limit)
{
    size_t bytes = 0;
    for (long n = 0; !query.Eof();) {
        for (int i = 0; i < query.FieldCount(); ++i)
            bytes += query.Fields(i).DisplayText().size();
        if (++n == limit)
            break; // a further Next would ask for the row after the last one wanted
        query.Next();
    }
    return bytes;
}

struct Connection {
    explicit Connection(const std::string& location)
    {
        database.SetDatabaseName(location);
        transaction.SetDefaultDatabase(&database);
        query.SetTransaction(&transaction);
        query.SetSQL("select * from T");
        database.Open();
    }
    TIBDatabase database;
    TIBTransaction transaction;
    TIBQuery query;
};

int First(const std::string& location, int runs)
{
    Connection c(location);
    std::vector<double> times;
    for (int run = -1; run < runs; ++run) { // run -1 warms up caches and metadata
        Clock::time_point start = Clock::now();
        c.query.Open();
        ReadRows(c.query, 1000);
        if (run >= 0)
            times.push_back(Seconds(start));
        c.query.Close();
        c.transaction.Commit();
    }
    std::sort(times.begin(), times.end());
    std::printf("%.6f\n", times[times.size() / 2]);
    return 0;
}

int All(const std::string& location)
{
    Connection c(location);
    c.query.Open();
    size_t bytes = ReadRows(c.query, -1UL >> 1);
    std::fprintf(stderr, "%d rows, %zu bytes of text\n", c.query.RecordCount(), bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 2 ? argv[1] : "";
    try {
        if (mode == "first")
            return First(argv[2], argc > 3 ? std::atoi(argv[3]) : 11);
        if (mode == "all")
            return All(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: ib_bench first|all <location> [runs]\n");
    return 2;
}
