// CSV files loaded into one table of a fresh embedded database: a round trip
// through the programs' export, malformed files, the check and the rejects.

#include "pump_fixture.h"

#include "Csv_load.h"
#include "DataExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace pumptest;

namespace {

const char* const kTypes = R"(
CREATE TABLE ALLTYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, N NUMERIC(15,2), D DECIMAL(9,3),
  F DOUBLE PRECISION, R FLOAT, C CHAR(5), V VARCHAR(40), DT DATE, TM TIME, TS TIMESTAMP, OK BOOLEAN,
  T BLOB SUB_TYPE TEXT);
COMMIT;
INSERT INTO ALLTYPES VALUES (1, -32768, 9223372036854775807, -1234567890123.45, 0.001, 1.5e300, 0.25, 'ab',
  'say "hi", then' || ascii_char(13) || ascii_char(10) || 'go', '2024-02-29', '23:59:59.9999',
  '1900-01-01 00:00:00.0001', TRUE, 'text, "quoted"' || ascii_char(10) || 'line two');
INSERT INTO ALLTYPES VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, NULL, NULL, FALSE, '');
INSERT INTO ALLTYPES (ID) VALUES (3);
COMMIT;
)";

class CsvTest : public PumpTest {
protected:
    CsvTest() { db_.isql(kTypes); }

    // Loads the CSV text into the table with these options; errors propagate.
    void Load(const std::string& csv, TCsvOptions options)
    {
        const std::string path = files_.file("data.csv");
        testsupport::writeFile(path, csv);
        options.Alias = "Test";
        Core();
        events_.clear();
        TCsvLoad load(*session_, options);
        load.OnPumpEvent = [this](const TPumpEvent& event) { events_.push_back(event); };
        load.Run(path);
    }

    long Count(TPumpEvent::TKind kind) const
    {
        return std::count_if(events_.begin(), events_.end(), [kind](const TPumpEvent& e) { return e.Kind == kind; });
    }

    // The table as Dbscope's and Sqlbench's export writes it.
    std::string Exported(const std::string& table)
    {
        Core();
        session_->SetIniDatabase("Test");
        const std::string file = files_.file(table + ".csv");
        gui::ExportSelect(*session_->IBDatabase_Basic, "select * from " + table + " order by 1", {},
                          QString::fromStdString(file), [](std::uint64_t) { return true; });
        return testsupport::readFile(file);
    }
};

TEST_F(CsvTest, TableExportedAndLoadedBackWithClearIsEqualToTheOriginal)
{
    const std::string original = Exported("ALLTYPES");
    TCsvOptions options;
    options.Table = "ALLTYPES";
    options.Clear = true;
    Load(original, options);
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 3);
    EXPECT_EQ(Exported("ALLTYPES"), original);
    EXPECT_NE(original.find("\"say \"\"hi\"\", then\r\ngo\""), std::string::npos) << original;
}

TEST_F(CsvTest, MalformedFileFailsLocatedAndKeepsOnlyTheRecordsBeforeIt)
{
    const struct {
        const char* csv;
        const char* says;
        const char* located;
        long loaded;
    } cases[] = {
        {"CODE,NAME\nA,Amber\nB,\"Blue\nC,Cyan\n", "a quote opened on line 3 is never closed",
         "COLOURS, line 3: B,\"Blue\nC,Cyan\n", 1},
        {"CODE,NAME\nA,Amber\nB,Bl\"ue\nC,Cyan\n", "a quote inside a value that does not begin with one",
         "COLOURS, line 3: B,Bl\"ue", 1},
        {"CODE,NAME\nA,Amber\nB,\"Bl\"ue\"\nC,Cyan\n", "a quote inside a quoted value that is not doubled",
         "COLOURS, line 3: B,\"Bl\"ue\"", 1},
        {"CODE,NAME\nA,Amber\nB,Blue,dark\nC,Cyan\n", "the record has 3 values", "COLOURS, line 3: B,Blue,dark", 1},
        {"CODE,COLOUR\nA,Amber\n", "Column unknown", "COLOURS, line 1: CODE,COLOUR", 0},
    };
    for (const auto& c : cases) {
        db_.isql("DELETE FROM COLOURS;");
        TCsvOptions options;
        options.Table = "COLOURS";
        const std::string message = ErrorOf([&] { Load(c.csv, options); });
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with(c.located)) << message;
        EXPECT_EQ(Rows("CODE", "COLOURS").size(), static_cast<size_t>(c.loaded)) << c.csv;
    }
}

TEST_F(CsvTest, FieldsDelimiterByteOrderMarkAndWindows1252AreRead)
{
    TCsvOptions options;
    options.Table = "COLOURS";
    options.Fields = {"CODE", "NAME"};
    options.Delimiter = ';';
    Load("\xEF\xBB\xBFR;\"Rot; dunkel\"\r\nG;Gr\xFCn\r\nE;\"\"\r\nN;\r\n", options);
    EXPECT_EQ(Rows("CODE || '|' || coalesce(NAME, 'null')", "COLOURS"),
              (std::vector<std::string>{"E|", "G|Gr\xC3\xBCn", "N|null", "R|Rot; dunkel"}));
}

TEST_F(CsvTest, CheckReportsEveryProblemWithItsLineAndChangesNothing)
{
    db_.isql("INSERT INTO SIZES VALUES ('X', 'Kept', 1);");
    TCsvOptions options;
    options.Table = "SIZES";
    options.Check = true;
    options.Clear = true;
    const std::string message = ErrorOf([&] {
        Load("CODE,LABEL,WIDTH\nS,Small,10\nM,Medium\nL,Large,wide\nTOOLONG,Huge,99\nXL,Extra,12\n", options);
    });
    EXPECT_NE(message.find("The check found 3 problems in table SIZES and loaded nothing:\r\n"
                           "line 3: the record has 2 values"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("\r\nline 4: conversion error from string \"wide\""), std::string::npos) << message;
    EXPECT_NE(message.find("\r\nline 5: arithmetic exception, numeric overflow, or string truncation"),
              std::string::npos)
        << message;
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 0);
    EXPECT_EQ(Rows("CODE", "SIZES"), (std::vector<std::string>{"X"}));
}

TEST_F(CsvTest, RejectsTakeTheFailingRecordsWithTheirErrorsAndTheRestIsLoaded)
{
    TCsvOptions options;
    options.Table = "SIZES";
    options.Rejects = files_.file("rejects.csv");
    options.CommitEvery = 2;
    Load("CODE,LABEL,WIDTH\nS,Small,10\nM,Medium,wide\nL,Large,30\n\"TOO\nLONG\",Bad,1\nXXL,Huge,50\n", options);
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 3);
    EXPECT_EQ(Count(TPumpEvent::RecordRejected), 2);
    std::ifstream file(options.Rejects, std::ios::binary);
    const std::string rejects{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(rejects, "M,Medium,wide\r\n# conversion error from string \"wide\"\r\n"
                       "\"TOO\nLONG\",Bad,1\r\n# arithmetic exception, numeric overflow, or string truncation; "
                       "string right truncation; expected length 5, actual 8\r\n");
    EXPECT_EQ(Rows("CODE", "SIZES"), (std::vector<std::string>{"L", "S", "XXL"}));
}

TEST_F(CsvTest, ClearAfterAFailedDataFileRunEmptiesTheRowsThatRunCommitted)
{
    ErrorOf([&] { Pump("[COLOURS]\nCODE\tNAME\nR\tRed\n[SIZES]\nDataType = Explicit\nFields = CODE\n'M', NULL 20,\n"); });
    TCsvOptions options;
    options.Table = "COLOURS";
    options.Clear = true;
    const std::string message = ErrorOf([&] { Load("[Database]\nx\n", options); });
    EXPECT_NE(message.find("Column unknown"), std::string::npos) << message;
    EXPECT_EQ(Count(TPumpEvent::TableCleared), 1);
    EXPECT_EQ(Rows("CODE", "COLOURS"), std::vector<std::string>{});
}

} // namespace
