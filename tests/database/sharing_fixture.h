#pragma once
// What the sharing tests read: the rows of ITEMS the way Dbscope shows a table.

#include "session_fixture.h"

#include <string>
#include <vector>

inline const char* const kSharedSchema = "CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));";

// Dbscope's way to show a table: a fresh transaction, the table reopened.
inline std::vector<std::string> TableNames(TChild_DataModule& session)
{
    TIBTable& table = *session.IBTable1;
    table.Close();
    if (session.IBTransaction_Basic->InTransaction())
        session.IBTransaction_Basic->Rollback();
    table.SetTableName("ITEMS");
    table.Open();
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next())
        names.push_back(table.FieldByName("NAME").AsString());
    return names;
}

