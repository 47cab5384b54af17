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
    // Prepares and opens `sql` with the values of its parameters `params`
    // (text the server converts; Null for NULL) in `transaction` (started
    // when needed). EDatabaseError when it returns no rows; EIBInterBaseError
    // from the server.
    TIBForwardQuery(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql,
                    const std::vector<TFieldValue>& params = {});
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
