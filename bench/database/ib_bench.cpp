// Reads a table through the database layer and prints timings.
//   ib_bench first <location> [runs]  open "select * from T" and read its first 1,000 rows
//                                      (median of the runs after one warm-up run)
//   ib_bench all <location>            read every row, taking each field's display text
//   ib_bench bare <location>           fetch every row through the client library alone,
//                                      converting nothing (the floor the layer is measured against)
// "all" and "bare" print their seconds and the process's peak resident memory in MB.

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "FbClient.h"

#include <sys/resource.h>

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

double PeakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

int All(const std::string& location)
{
    Clock::time_point start = Clock::now();
    Connection c(location);
    c.query.Open();
    size_t bytes = ReadRows(c.query, -1UL >> 1);
    std::printf("%.3f %.1f\n", Seconds(start), PeakResidentMB());
    std::fprintf(stderr, "%d rows, %zu bytes of text\n", c.query.RecordCount(), bytes);
    return 0;
}

int Bare(const std::string& location)
{
    using namespace Firebird;
    Clock::time_point start = Clock::now();
    fbclient::TStatus s;
    IXpbBuilder* dpb = fbclient::Util()->getXpbBuilder(s.get(), IXpbBuilder::DPB, nullptr, 0);
    dpb->insertInt(s.get(), isc_dpb_sql_dialect, 3);
    dpb->insertString(s.get(), isc_dpb_lc_ctype, "UTF8");
    dpb->insertString(s.get(), isc_dpb_config, "Providers=Engine12");
    s.Check();
    IAttachment* attachment = fbclient::Dispatcher()->attachDatabase(
        s.get(), location.c_str(), dpb->getBufferLength(s.get()), dpb->getBuffer(s.get()));
    s.Check();
    ITransaction* transaction = attachment->startTransaction(s.get(), 0, nullptr);
    s.Check();
    IStatement* statement = attachment->prepare(s.get(), transaction, 0, "select * from T", 3,
                                                IStatement::PREPARE_PREFETCH_METADATA);
    s.Check();
    IMessageMetadata* output = statement->getOutputMetadata(s.get());
    std::vector<unsigned char> buffer(output->getMessageLength(s.get()));
    IResultSet* cursor = statement->openCursor(s.get(), transaction, nullptr, nullptr, output, 0);
    s.Check();
    long rows = 0;
    while (cursor->fetchNext(s.get(), buffer.data()) == IStatus::RESULT_OK)
        ++rows;
    s.Check();
    cursor->close(s.get());
    output->release();
    statement->free(s.get());
    transaction->commit(s.get());
    attachment->detach(s.get());
    dpb->dispose();
    s.Check();
    std::printf("%.3f %.1f\n", Seconds(start), PeakResidentMB());
    std::fprintf(stderr, "%ld rows\n", rows);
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
        if (mode == "bare")
            return Bare(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: ib_bench first|all|bare <location> [runs]\n");
    return 2;
}
