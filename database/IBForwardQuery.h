#pragma once
// A select read forward only: each chunk of rows replaces the one before, so
// memory does not grow with the result (for exports).

#include "DBFields.h"

#include <memory>
#include <string>
#include <vector>

class TFbStatement;
class TIBDatabase;
class TIBTransaction;

class TIBForwardQuery {
public:
    // Prepares and opens `sql` in `transaction` (started when needed).
    // EDatabaseError when it returns no rows; EIBInterBaseError from the server.
    TIBForwardQuery(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql);
    ~TIBForwardQuery();
    TIBForwardQuery(const TIBForwardQuery&) = delete;
    TIBForwardQuery& operator=(const TIBForwardQuery&) = delete;

    std::vector<std::string> ColumnNames() const;
    // Replaces `rows` with up to `count` next rows; false once the result has ended.
    bool Fetch(int count, std::vector<TRow>& rows);

private:
    std::unique_ptr<TFbStatement> FStatement;
    int FColumns = 0;
};
