/*
 * Opens a select as a result that owns what it reads with, wraps returned values the same way, and
 * words what a tab or an export says about them. OpenSelect stores the query, a data source on it
 * and, when no transaction was passed, a transaction of the result's own. The destructor lets go
 * of them in the opposite order and ends that transaction last. RowsText and ExportProblem look at
 * the query's state when called, so their answers may change as reading goes on.
 */
#include "RunResult.h"

#include "CountText.h"
#include "IBDatabase.h"

#include <QRegularExpression>

namespace {

constexpr int TitleWords = 4;
constexpr int TitleLength = 40;

// The text after the comments that open it.
QString WithoutLeadingComments(QString text)
{
    // The dot matches line ends too, so a block comment may span lines; an unclosed one does not
    // match and stays in the text.
    static const QRegularExpression leading(QStringLiteral(R"(^(\s+|--[^\n]*(\n|$)|/\*.*?\*/)+)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return text.remove(leading);
}

} // namespace

std::unique_ptr<TRunResult> TRunResult::OpenSelect(TIBDatabase& database, TIBTransaction* transaction,
                                                   const std::string& sql, QString title)
{
    std::unique_ptr<TRunResult> result(new TRunResult);
    result->FTitle = std::move(title);
    if (!transaction) {
        result->FOwnTransaction = std::make_unique<TIBTransaction>();
        result->FOwnTransaction->SetDefaultDatabase(&database);
        transaction = result->FOwnTransaction.get();
    }
    auto query = std::make_unique<TIBQuery>();
    query->SetDatabase(&database);
    query->SetTransaction(transaction);
    query->SetKeepsRows(true);
    query->SetSQL(sql);
    try {
        query->Open();
    } catch (...) {
        // The query goes before the transaction it uses. With rollback as the default action, the
        // result's destructor skips its commit while the exception passes through.
        query.reset();
        if (result->FOwnTransaction && result->FOwnTransaction->InTransaction())
            result->FOwnTransaction->SetDefaultAction(TTransactionAction::taRollback);
        throw;
    }
    // FQuery only points to the object FDataSet owns, so it must not be deleted through it.
    result->FQuery = query.get();
    result->FDataSet = std::move(query);
    result->FDataSource = std::make_unique<TDataSource>(result->FDataSet.get());
    result->FLocation = database.DatabaseName();
    return result;
}

TRunResult::TRunResult(std::unique_ptr<TDataSet> returned, QString title)
    : FTitle(std::move(title)), FDataSet(std::move(returned)), FDataSource(std::make_unique<TDataSource>(FDataSet.get()))
{
}

TRunResult::~TRunResult()
{
    FDataSource.reset();
    FDataSet.reset();
    if (FOwnTransaction && FOwnTransaction->InTransaction() &&
        FOwnTransaction->DefaultAction() == TTransactionAction::taCommit) {
        // An exception leaving a destructor would end the program.
        try {
            FOwnTransaction->Commit();
        } catch (const std::exception&) {
            // Ends by its default action, as the transaction's destructor does.
        }
    }
}

QString TRunResult::RowsText() const
{
    const auto rows = static_cast<std::uint64_t>(FDataSet->RecordCount());
    // Asked before AllFetched, so that a select whose transaction has ended does not promise more
    // rows.
    if (FQuery && FQuery->ReadingEnded())
        return gui::Plural(rows, "row read", "rows read") + QStringLiteral(", the rest was not read");
    if (!FDataSet->AllFetched())
        return gui::Plural(rows, "row read", "rows read") + QStringLiteral(", more to come");
    return gui::Plural(rows, "row", "rows");
}

QString ExportProblem(const TRunResult* result, const std::string& location)
{
    if (!result || (result->Query() && !result->Query()->Active()))
        return QStringLiteral("No result to export");
    if (!result->Query())
        return QStringLiteral("Only the rows of a select can be exported");
    if (result->Location() != location)
        return QStringLiteral("This result was read from another database: run it again to export it");
    return {};
}

QString ResultTitle(int number, const QString& statement)
{
    const QStringList words = WithoutLeadingComments(statement).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString title;
    int taken = 0;
    for (; taken < words.size() && taken < TitleWords; ++taken) {
        // The first word is taken at any length and cut below; a later one must fit together with
        // its space. With 35 characters taken, a word of 5 would make 41, so the title stops
        // there.
        if (taken > 0 && title.size() + 1 + words[taken].size() > TitleLength)
            break;
        title += (taken > 0 ? QStringLiteral(" ") : QString()) + words[taken];
    }
    bool cut = taken < words.size();
    if (title.size() > TitleLength) {
        title.truncate(TitleLength);
        cut = true;
    }
    return QString::number(number) + QStringLiteral(": ") + title + (cut ? QStringLiteral("…") : QString());
}
