#pragma once
// Webscope run as a CGI process against fresh embedded databases named in an
// alias file of the test's own.

#include "cgi_request.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace webscope_test {

inline const std::string kWebscope = SUITE_BIN_DIR "/webscope";
// The test build with the fault seam, for SUITE_FAULT.
inline const std::string kWebscopeWithFaultSeam = SUITE_FAULT_SEAM_BIN_DIR "/webscope";

inline const char* const kPartsSchema = "CREATE TABLE PARTS (ID INTEGER, NAME VARCHAR(60));"
                                 "CREATE TABLE STOCK (QTY INTEGER);"
                                 "INSERT INTO PARTS VALUES (2, 'nut');"
                                 "INSERT INTO PARTS VALUES (1, 'bolt');"
                                 "INSERT INTO PARTS VALUES (3, 'axle');"
                                 "INSERT INTO STOCK VALUES (7);";

inline const char* const kOtherSchema = "CREATE TABLE BINS (CODE VARCHAR(5));"
                                 "INSERT INTO BINS VALUES ('b1');";

class WebscopeRequest : public ::testing::Test {
protected:
    // Writes the alias file: alias = location lines in section Databases.
    void Aliases(const std::vector<std::pair<std::string, std::string>>& aliases)
    {
        std::string text = "[Databases]\r\n";
        for (const auto& [alias, location] : aliases)
            text += alias + " = " + location + "\r\n";
        testsupport::writeFile(ini, text);
    }

    std::string Get() { return Run({.method = "GET"}); }

    std::string Post(const std::string& body) { return Run({.method = "POST", .body = body}); }

    std::string GetQuery(const std::string& query) { return Run({.method = "GET", .env = {{"QUERY_STRING", query}}}); }

    std::string Run(CgiRequest request, const std::string& program = kWebscope)
    {
        request.args = {"/ini", ini};
        request.env["SERVER_PROTOCOL"] = std::nullopt;
        testsupport::ProcessResult r = runCgi(program, request);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }

    // Webscope copied into the test's folder beside a Webscope.ini of these
    // settings; Run(request, program) runs the copy.
    std::string ProgramWithSettings(const std::string& settings)
    {
        std::string program = folder.file("Webscope.exe");
        std::filesystem::copy_file(kWebscope, program, std::filesystem::copy_options::overwrite_existing);
        testsupport::writeFile(folder.file("Webscope.ini"), settings);
        return program;
    }

    // The form as the page posts it.
    static std::string Form(const std::string& database, const std::string& table, const std::string& pressed,
                            const std::string& orderField, const std::string& sortOrder,
                            const std::string& oldDatabase)
    {
        return "Pressed_Button=" + pressed + "&Order_Field=" + orderField + "&Sort_Order=" + sortOrder +
               "&Databases=" + database + "&Old_Database=" + oldDatabase + "&tables=" + table;
    }

    testsupport::TempFolder folder;
    std::string ini = folder.file("aliases.ini");
};

} // namespace webscope_test
