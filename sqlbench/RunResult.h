#pragma once
// One result of a run, kept for a tab of its own: the rows of a select, read
// on as the grid asks, or the row of values a statement returned. Made on the
// run's worker, then shown and dropped on the window's thread.

#include "DataSource.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <QString>

#include <memory>
#include <string>

class TRunResult {
public:
    // Opens `sql` as a select read in `transaction`; with none, in a
    // transaction of its own that is committed when the result is dropped.
    // When the transaction ends first, the rows read so far stay.
    static std::unique_ptr<TRunResult> OpenSelect(TIBDatabase& database, TIBTransaction* transaction,
                                                  const std::string& sql, QString title);
    // The row of values a statement returned.
    TRunResult(std::unique_ptr<TDataSet> returned, QString title);
    ~TRunResult();
    TRunResult(const TRunResult&) = delete;
    TRunResult& operator=(const TRunResult&) = delete;

    // The tab's title: the statement's number and first words.
    const QString& Title() const { return FTitle; }
    TDataSet& DataSet() const { return *FDataSet; }
    TDataSource& DataSource() const { return *FDataSource; }
    // The select it reads, for Ctrl+End and the export; null for returned values.
    TIBQuery* Query() const { return FQuery; }
    // The database it was read from.
    const std::string& Location() const { return FLocation; }
    // The time its statement took, as its run measured it.
    qint64 Milliseconds() const { return FMilliseconds; }
    void SetMilliseconds(qint64 milliseconds) { FMilliseconds = milliseconds; }
    // "3 rows", "1,000 rows read, more to come", or, once its transaction
    // ended before every row was read, "1,000 rows read, the rest was not read".
    QString RowsText() const;

private:
    TRunResult() = default;

    QString FTitle;
    std::unique_ptr<TIBTransaction> FOwnTransaction; // outlives the data set
    std::unique_ptr<TDataSet> FDataSet;
    std::unique_ptr<TDataSource> FDataSource;
    TIBQuery* FQuery = nullptr;
    std::string FLocation;
    qint64 FMilliseconds = 0;
};

// Why a result cannot be exported from the database at `location` (the
// export reads its select again there); empty when it can.
QString ExportProblem(const TRunResult* result, const std::string& location);

// A result's title: "3: select NAME, NOTE from…", the statement's number
// and its first words (comments before them skipped).
QString ResultTitle(int number, const QString& statement);
