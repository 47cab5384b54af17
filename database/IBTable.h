#pragma once
// A data set over all columns of one table, editable.

#include "DBErrors.h"
#include "IBCustomDataSet.h"

#include <string>
#include <vector>

class TIBTable : public TIBCustomDataSet {
public:
    TIBTable() = default;
    ~TIBTable() override;

    const std::string& TableName() const { return FTableName; }
    // EDatabaseError while open. A new name clears IndexFieldNames.
    void SetTableName(const std::string& name);

    // Sort order: field names separated by ";". Empty: the primary key, or
    // the server's order when the table has none. Setting it on an open
    // table posts a pending edit and reads the table again in that order.
    const std::string& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const std::string& names);

    // A condition that limits the rows (its values as select parameters);
    // empty: all rows. Takes effect at the next Open.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& condition) { FFilter = condition; }

    // Rows are found by the primary key, or by the database key where the
    // table has none. Each change runs in the table's transaction.
    bool CanModify() const override { return Active(); }

    // The connection's user tables (see TIBDatabase::GetTableNames).
    std::vector<std::string> GetTableNames();

protected:
    std::string SelectSQL() override;
    std::vector<TFieldDef> InternalOpen() override;
    void InternalPost(const TRow& oldRow, TRow& newRow) override;
    void InternalDelete(const TRow& row) override;

private:
    std::vector<std::string> ReadPrimaryKey();
    std::string ReturningClause() const;
    std::string KeyCondition(const TRow& row, std::vector<TFbParam>& params) const;
    std::string RefusedColumn(const TRow& oldRow, const TRow& newRow);

    std::string FTableName;
    std::string FIndexFieldNames;
    std::string FFilter;
    std::vector<std::string> FKeyFields; // primary key columns; empty: database key
};
