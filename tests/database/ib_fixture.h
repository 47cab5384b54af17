#pragma once
// A connection, a transaction and a query wired together on a fresh
// embedded database, as the session wires them.

#include "DBErrors.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTable.h"
#include "IBTransaction.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

struct IBConnection {
    explicit IBConnection(const std::string& location)
    {
        Database.SetDatabaseName(location);
        Transaction.SetDefaultDatabase(&Database);
        Database.SetDefaultTransaction(&Transaction);
        Query.SetDatabase(&Database);
        Query.SetTransaction(&Transaction);
    }
    // Opens `sql` and returns every row's display texts.
    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        Query.Close();
        Query.SetSQL(sql);
        Query.Open();
        std::vector<std::vector<std::string>> rows;
        for (Query.First(); !Query.Eof(); Query.Next()) {
            std::vector<std::string> row;
            for (int i = 0; i < Query.FieldCount(); ++i)
                row.push_back(Query.Fields(i).DisplayText());
            rows.push_back(row);
        }
        Query.Close();
        return rows;
    }
    void Exec(const std::string& sql)
    {
        Query.Close();
        Query.SetSQL(sql);
        Query.ExecSQL();
    }

    TIBDatabase Database;
    TIBTransaction Transaction;
    TIBQuery Query;
};

// The message of the error `action` raises, which must be of kind E.
template <typename E, typename F> std::string ErrorOf(F action)
{
    try {
        action();
    } catch (const E& e) {
        if constexpr (std::is_same_v<E, EDatabaseError>) {
            EXPECT_EQ(dynamic_cast<const EIBInterBaseError*>(&e), nullptr) << "a server error: " << e.what();
        }
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong kind of error: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no error";
    return {};
}
