// The sharing benchmark's probe.
//   sharing_probe root <mode> <folder>   makes (or finds) the engine root of that mode, prints its path
//   sharing_probe first <location>       attaches, reads the first 1,000 rows of "select * from T",
//                                        prints the seconds that took (client loading included)

#include "EngineRoot.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

int First(const std::string& location)
{
    Clock::time_point start = Clock::now();
    TIBDatabase database;
    TIBTransaction transaction;
    TIBQuery query;
    database.SetDatabaseName(location);
    transaction.SetDefaultDatabase(&database);
    query.SetTransaction(&transaction);
    query.SetSQL("select * from T");
    database.Open();
    query.Open();
    size_t bytes = 0;
    for (int n = 0; n < 1000 && !query.Eof(); ++n, query.Next())
        for (int i = 0; i < query.FieldCount(); ++i)
            bytes += query.Fields(i).DisplayText().size();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    query.Close();
    transaction.Commit();
    database.Close();
    std::printf("%.6f\n", bytes > 0 ? seconds : -1.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "root" && argc == 4) {
        fbclient::TEngineRoot root = fbclient::EngineRoot(argv[3], argv[2]);
        std::printf("%s\n", root.Path().c_str());
        return root.Empty() ? 1 : 0;
    }
    if (command == "first" && argc == 3)
        return First(argv[2]);
    std::fprintf(stderr, "usage: sharing_probe root <mode> <folder> | first <location>\n");
    return 2;
}
