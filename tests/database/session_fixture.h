/*
 * Gives each test a program folder, settings folder and dialog script of its own, and resets what
 * outlives a test: program path, command line, terminate request and the shared Firebird_Location
 * object. That object keeps what it has read, so a test writes its alias file and arguments first
 * and frees the object before changing them. Column stands apart from the fixture and looks into a
 * database through a separate connection.
 */
#pragma once
// A program folder with an alias file, a clean registry and scripted dialogs
// for each session test.

#include "Child_Datamodule.h"
#include "Firebird_Location_DM.h"
#include "ktDialogs.h"
#include "ktProcess.h"
#include "ktScriptedDialogs.h"
#include "config_home.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SessionTest : public ::testing::Test {
protected:
    SessionTest()
    {
        ktSetProgramPath(program.file("prog"));
        Arguments({});
        ktClearTerminateRequest();
        FreeFirebird_Location();
    }
    ~SessionTest() override
    {
        FreeFirebird_Location();
        ktResetCommandLine();
        ktSetProgramPath("");
        ktClearTerminateRequest();
    }

    void Arguments(std::vector<std::string> args)
    {
        // The program's path goes first, as in argv, so tests pass only the options.
        args.insert(args.begin(), program.file("prog"));
        ktSetCommandLine(std::move(args));
    }
    void AliasFile(const std::string& text) { testsupport::writeFile(program.file("Firebird_Aliases.ini"), text); }
    std::vector<std::string> Aliases()
    {
        TStringList list;
        Firebird_Location().ktINI_File1->ReadSection("Databases", list);
        return std::vector<std::string>(list.begin(), list.end());
    }

    testsupport::ConfigHome configHome;
    testsupport::TempFolder program;
    TktScriptedDialogs dialogs;
    // Declared after dialogs, which it refers to, so it is destroyed first and the script outlives
    // its use.
    TktDialogsScope dialogsScope{dialogs};
};

// Runs `sql` on `location` through a connection of its own and returns the
// first column of every row.
inline std::vector<std::string> Column(const std::string& location, const std::string& sql)
{
    TIBDatabase database;
    TIBTransaction transaction;
    TIBQuery query;
    database.SetDatabaseName(location);
    transaction.SetDefaultDatabase(&database);
    database.SetDefaultTransaction(&transaction);
    query.SetDatabase(&database);
    query.SetTransaction(&transaction);
    query.SetSQL(sql);
    query.Open();
    std::vector<std::string> values;
    for (query.First(); !query.Eof(); query.Next())
        values.push_back(query.Fields(0).DisplayText());
    query.Close();
    // The query is closed before its transaction ends, and the transaction before the connection.
    transaction.Commit();
    database.Close();
    return values;
}
