#pragma once
// A fresh embedded database with a few tables, and data files read the way
// the loader reads them (text control and data-file INI component) and
// loaded through a real session.

#include "Child_Datamodule.h"
#include "DBErrors.h"
#include "FaultInjection.h"
#include "Datloader_core.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"
#include "ktTextControl.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pumptest {

using namespace datloader;
using testsupport::TempFolder;
using testsupport::TestDatabase;

inline const char* const kSchema = R"(
CREATE TABLE COLOURS (CODE VARCHAR(5) NOT NULL PRIMARY KEY, NAME VARCHAR(40));
CREATE TABLE SIZES (CODE VARCHAR(5) NOT NULL PRIMARY KEY, LABEL VARCHAR(40), WIDTH INTEGER);
CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PID INTEGER REFERENCES PARENT (ID));
CREATE TABLE JOURNAL (LINE VARCHAR(40));
COMMIT;
INSERT INTO PARENT VALUES (1);
COMMIT;
)";

inline const char* const kDatabaseSection = "[Database]\nalias = Test\n\n";

class PumpTest : public ::testing::Test {
protected:
    PumpTest() : db_(kSchema)
    {
        ktSetProgramPath(program_.file("datloader"));
        testsupport::writeFile(program_.file("Firebird_Aliases.ini"), "[Databases]\nTest = " + db_.location() + "\n");
        FreeFirebird_Location();
    }

    ~PumpTest() override
    {
        fbfault::Disarm();
        core_.reset();
        session_.reset();
        FreeFirebird_Location();
        ktSetProgramPath("");
    }

    // Writes body (after a database section naming the test database) to a
    // file, reads it as the loader does and pumps it. Errors propagate.
    void Pump(const std::string& body)
    {
        const std::string path = files_.file("data.dat");
        testsupport::writeFile(path, kDatabaseSection + body);
        Core().ktFile_IO1.OpenFile(path);
        events_.clear();
        core_->CommitEvery = commitEvery_;
        core_->PumpTables();
    }

    // The loader's components on a session of their own, made at first use.
    TLoaderCore& Core()
    {
        if (!session_) {
            session_ = std::make_unique<TChildDataModule>();
            core_ = std::make_unique<TLoaderCore>(memo_, *session_);
            core_->OnPumpEvent = [this](const TPumpEvent& event) { events_.push_back(event); };
        }
        return *core_;
    }

    // The statements of the last run, as executed.
    std::vector<std::string> Statements() const
    {
        std::vector<std::string> statements;
        for (const TPumpEvent& event : events_)
            if (event.Kind == TPumpEvent::TableCleared || event.Kind == TPumpEvent::RowLoaded ||
                event.Kind == TPumpEvent::DuplicateKeySkipped)
                statements.push_back(event.Text);
        return statements;
    }

    std::vector<TPumpEvent::TKind> Kinds() const
    {
        std::vector<TPumpEvent::TKind> kinds;
        for (const TPumpEvent& event : events_)
            kinds.push_back(event.Kind);
        return kinds;
    }

    // The rows of a one-column select, read by isql-fb once this process has
    // let go of the database. Tabs and line breaks show as <TAB> and <CRLF>.
    std::vector<std::string> Rows(const std::string& column, const std::string& table)
    {
        core_.reset();
        session_.reset();
        const std::string shown =
            "replace(replace(" + column + ", ascii_char(9), '<TAB>'), ascii_char(13) || ascii_char(10), '<CRLF>')";
        std::istringstream out(db_.isql("SET HEADING OFF;\nSELECT " + shown + " FROM " + table + " ORDER BY 1;\n"));
        std::vector<std::string> rows;
        for (std::string line; std::getline(out, line);) {
            line = Trim_kt(line);
            if (!line.empty())
                rows.push_back(line);
        }
        return rows;
    }

    TestDatabase db_;
    TempFolder program_;
    TempFolder files_;
    TktMemoryTextControl memo_;
    std::unique_ptr<TChildDataModule> session_;
    std::unique_ptr<TLoaderCore> core_;
    std::vector<TPumpEvent> events_;
    long commitEvery_ = 1;
};

// The message of the error that ends a run.
template <typename Run> std::string ErrorOf(Run run)
{
    try {
        run();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace pumptest
