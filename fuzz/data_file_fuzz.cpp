// The data file: any text read as the loader reads it and pumped into a real
// embedded database (in memory). Every statement that reaches the database
// is one of the loader's forms with its escapes replaced, and the summary
// counts exactly the rows the events reported. The same text read as a CSV
// file for one table, emptied first, leaves exactly the rows reported; a run
// that fails leaves the table as it was.

#include "FuzzSupport.h"

#include "Child_Datamodule.h"
#include "Csv_load.h"
#include "IBPreparedStatement.h"
#include "Datloader_core.h"
#include "ktProcess.h"
#include "ktTextControl.h"

#include <algorithm>
#include <fstream>
#include <regex>

using namespace datloader;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE COLOURS (CODE VARCHAR(5) NOT NULL PRIMARY KEY, NAME VARCHAR(40))",
    "CREATE TABLE SIZES (CODE VARCHAR(5) NOT NULL PRIMARY KEY, LABEL VARCHAR(40), WIDTH INTEGER)",
    "CREATE TABLE JOURNAL (LINE VARCHAR(40))",
    "CREATE TABLE SUPPLIERS (SUPPLIER_ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), CITY VARCHAR(40))",
};

// A database of the loader's tables, named by the alias "Test" of an alias file beside the "program".
class TLoader {
public:
    TLoader()
    {
        const std::string database = fuzz::ScratchFile("data.fdb");
        {
            TChildDataModule creator;
            creator.IBDatabase_Basic->SetDatabaseName(database);
            creator.IBDatabase_Basic->CreateDatabase(false);
            for (const char* statement : kSchema)
                creator.ExecuteSQL(statement);
        }
        std::ofstream(fuzz::ScratchFile("Firebird_Aliases.ini")) << "[Databases]\nTest = " << database << "\n";
        ktSetProgramPath(fuzz::ScratchFile("datloader"));
        Core_.OnPumpEvent = [this](const TPumpEvent& event) { Events_.push_back(event); };
    }

    // Pumps the file; the events of the run.
    const std::vector<TPumpEvent>& Pump(const std::string& text)
    {
        const std::string file = fuzz::ScratchFile("input.dat");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        Events_.clear();
        try {
            Core_.ktFile_IO1.OpenFile(file);
            Core_.PumpTables();
        } catch (const std::exception&) {
            // A refused statement or a file the loader cannot load ends the run, as it should.
        }
        return Events_;
    }

    const TPumpSummary& Summary() const { return Core_.Summary(); }
    bool Failed() const { return Failed_; }

    // Loads the text as a CSV file into COLOURS, emptied first; the events of the run.
    // Failed() then says whether the run ended on an error.
    const std::vector<TPumpEvent>& LoadCsv(const std::string& text)
    {
        Failed_ = false;
        const std::string file = fuzz::ScratchFile("input.csv");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        Events_.clear();
        TCsvOptions options;
        options.Alias = "Test";
        options.Table = "COLOURS";
        options.Clear = true;
        TCsvLoad load(Session_, options);
        load.OnPumpEvent = [this](const TPumpEvent& event) { Events_.push_back(event); };
        try {
            load.Run(file);
        } catch (const std::exception&) {
            // A malformed record or a refused value ends the run, as it should.
            Failed_ = true;
        }
        return Events_;
    }

    // Rows in COLOURS, 0 when the table cannot be read.
    long Colours()
    {
        if (!Session_.IBDatabase_Basic->Connected())
            return 0;
        TIBPreparedStatement count(*Session_.IBDatabase_Basic, *Session_.IBTransaction_Basic,
                                   "select count(*) from COLOURS");
        const long rows = std::stol(count.SelectOne({}).at(0).Data);
        Session_.IBTransaction_Basic->Commit();
        return rows;
    }

private:
    bool Failed_ = false;
    TChildDataModule Session_;
    TktMemoryTextControl Memo_;
    TLoaderCore Core_{Memo_, Session_};
    std::vector<TPumpEvent> Events_;
};

bool HasEscape(const std::string& statement)
{
    std::string lower = statement;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("#tab#") != std::string::npos || lower.find("#crlf#") != std::string::npos;
}

void CheckStatement(const TPumpEvent& event)
{
    static const std::regex clear(R"(Delete From "[^]*" )");
    static const std::regex row(R"((insert into|UPDATE OR INSERT INTO) "[^]*" \([^]*\) (values|VALUES)  \([^]*\) )");
    const bool isClear = event.Kind == TPumpEvent::TableCleared;
    fuzz::Check(std::regex_match(event.Text, isClear ? clear : row), "not one of the loader's statements: " + event.Text);
    fuzz::Check(!HasEscape(event.Text), "an escape was not replaced: " + event.Text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InstallSilentDialogs();
    static TLoader loader;
    const auto& events = loader.Pump(std::string(reinterpret_cast<const char*>(data), size));
    long loaded = 0;
    for (const TPumpEvent& event : events) {
        if (event.Kind == TPumpEvent::TableCleared || event.Kind == TPumpEvent::RowLoaded ||
            event.Kind == TPumpEvent::DuplicateKeySkipped)
            CheckStatement(event);
        loaded += event.Kind == TPumpEvent::RowLoaded;
    }
    const long summarised = loader.Summary().RowsLoaded();
    fuzz::Check(summarised == loaded, "the summary counts " + std::to_string(summarised) + " rows, the events " +
                                          std::to_string(loaded));

    const long before = loader.Colours();
    const auto& csvEvents = loader.LoadCsv(std::string(reinterpret_cast<const char*>(data), size));
    const bool cleared = !csvEvents.empty() && csvEvents.size() > 1 && csvEvents[1].Kind == TPumpEvent::TableCleared;
    const long csvLoaded = std::count_if(csvEvents.begin(), csvEvents.end(),
                                         [](const TPumpEvent& event) { return event.Kind == TPumpEvent::RowLoaded; });
    if (loader.Failed()) {
        // A run that fails within its first batch (all a fuzzed file holds) keeps nothing, the emptying included.
        const long stored = loader.Colours();
        fuzz::Check(stored == before, "a failed CSV load left " + std::to_string(stored) + " rows of " +
                                          std::to_string(before));
    } else if (cleared) {
        const long stored = loader.Colours();
        fuzz::Check(stored == csvLoaded, "the CSV load reported " + std::to_string(csvLoaded) + " rows, the table holds " +
                                             std::to_string(stored));
    }
    return 0;
}
