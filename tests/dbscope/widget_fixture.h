#pragma once
// A table and a query on a fresh embedded database, each behind a data
// source, for the data-aware widgets; and a second connection to see what
// was committed.

#include "DataSource.h"
#include "ErrorBox.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTable.h"
#include "IBTransaction.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace widgettest {

inline const char* const PartsSchema =
    "CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER);"
    "INSERT INTO PARTS VALUES (1, 'bolt', 10);"
    "INSERT INTO PARTS VALUES (2, 'nut', NULL);"
    "INSERT INTO PARTS VALUES (3, 'washer', 30);"
    "CREATE TABLE EMPTY_ONE (ID INTEGER NOT NULL PRIMARY KEY);"
    "COMMIT;";

struct Connection {
    explicit Connection(const std::string& location)
    {
        Database.SetDatabaseName(location);
        Transaction.SetDefaultDatabase(&Database);
        Database.SetDefaultTransaction(&Transaction);
        Table.SetDatabase(&Database);
        Table.SetTransaction(&Transaction);
        Query.SetDatabase(&Database);
        Query.SetTransaction(&Transaction);
    }
    void OpenTable(const std::string& name)
    {
        Table.Close();
        Table.SetTableName(name);
        Table.Open();
    }
    void OpenQuery(const std::string& sql)
    {
        Query.Close();
        Query.SetSQL(sql);
        Query.Open();
    }

    TIBDatabase Database;
    TIBTransaction Transaction;
    TIBTable Table;
    TIBQuery Query;
    TDataSource TableSource{&Table};
    TDataSource QuerySource{&Query};
};

// The first column of every row of `sql`, read through a connection of its own.
inline std::vector<std::string> Committed(const std::string& location, const std::string& sql)
{
    Connection other(location);
    other.OpenQuery(sql);
    std::vector<std::string> values;
    for (other.Query.First(); !other.Query.Eof(); other.Query.Next())
        values.push_back(other.Query.Fields(0).IsNull() ? "<null>" : other.Query.Fields(0).DisplayText());
    other.Query.Close();
    other.Transaction.Commit();
    return values;
}

// Collects what reaches the error box while it lives.
class ErrorBoxCatcher {
public:
    ErrorBoxCatcher()
        : previous_(gui::SetErrorSink([this](const QString&, const QString& message) {
              Messages.push_back(message.toStdString());
          }))
    {
    }
    ~ErrorBoxCatcher() { gui::SetErrorSink(previous_); }
    ErrorBoxCatcher(const ErrorBoxCatcher&) = delete;
    ErrorBoxCatcher& operator=(const ErrorBoxCatcher&) = delete;

    std::vector<std::string> Messages;

private:
    gui::ErrorSink previous_;
};

} // namespace widgettest
