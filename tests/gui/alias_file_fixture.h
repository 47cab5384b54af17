#pragma once
// A program folder and an empty per-user folder for the alias registry, with
// the command line a test gives; the registry is read anew for each test.

#include "Firebird_Location_DM.h"
#include "config_home.h"
#include "ktProcess.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace guitest {

class AliasFileTest : public ::testing::Test {
protected:
    AliasFileTest()
    {
        ktSetProgramPath(programs.file("dbscope"));
        FreeFirebird_Location();
        ktResetCommandLine();
    }
    ~AliasFileTest() override
    {
        FreeFirebird_Location();
        ktResetCommandLine();
        ktSetProgramPath("");
    }
    void CommandLine(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), programs.file("dbscope"));
        ktSetCommandLine(arguments);
    }
    std::string BesidePrograms() const { return programs.file("Firebird_Aliases.ini"); }
    std::string PerUser() const { return home.file("Firebird_Aliases.ini"); }

    testsupport::TempFolder programs;
    testsupport::ConfigHome home;
};

} // namespace guitest
