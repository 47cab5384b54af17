/*
 * Builds the completions for a place in SQL text from the catalogue's names and the keywords.
 * CompletionItems picks the sources in the order they are to be offered, and one TListBuilder for
 * each call filters them by the prefix and collects them. Nothing is sorted here, so the order of
 * the calls and of the names handed in is the order of the list.
 */
#include "CompletionList.h"

#include "SqlIdentifier.h"
#include "SqlKeywords.h"

#include <QSet>

namespace {

using TKind = TCompletionItem::TKind;

class TListBuilder {
public:
    explicit TListBuilder(const QString& prefix) : FPrefix(prefix) {}

    void AddNames(const std::vector<std::string>& names, TKind kind)
    {
        for (const std::string& name : names) {
            const QString text = QString::fromStdString(name);
            // The bare name is compared, so a name that needs quotes is still found by its first
            // letters. The set serves all kinds of names: a table spelt like a column already
            // listed is not added again.
            if (text.startsWith(FPrefix, Qt::CaseInsensitive) && !FSeen.contains(text)) {
                FSeen.insert(text);
                FItems.push_back({QString::fromStdString(SqlIdentifier(name)), kind});
            }
        }
    }
    void AddKeywords()
    {
        const bool lower = !FPrefix.isEmpty() && FPrefix[0].isLower();
        for (const QString& keyword : SqlKeywords())
            if (keyword.startsWith(FPrefix, Qt::CaseInsensitive))
                FItems.push_back({lower ? keyword.toLower() : keyword, TKind::Keyword});
    }
    // Empties the builder, so it is called last.
    std::vector<TCompletionItem> Items() { return std::move(FItems); }

private:
    const QString& FPrefix;
    QSet<QString> FSeen; // a column of two tables is offered once
    std::vector<TCompletionItem> FItems;
};

const std::vector<std::string>* ColumnsOf(const TCatalogueNames& names, const QString& relation)
{
    const auto found = names.Columns.find(relation.toStdString());
    return found == names.Columns.end() ? nullptr : &found->second;
}

} // namespace

std::vector<TCompletionItem> CompletionItems(const TCatalogueNames* names, const TCompletionPlace& place)
{
    TListBuilder list(place.Prefix);
    if (place.Qualified) {
        // Keywords are not added after a qualifier, so an unknown relation gives an empty list.
        if (const auto* columns = names ? ColumnsOf(*names, place.Relation) : nullptr)
            list.AddNames(*columns, TKind::Column);
        return list.Items();
    }
    if (names) {
        for (const QString& relation : place.StatementRelations)
            if (const auto* columns = ColumnsOf(*names, relation))
                list.AddNames(*columns, TKind::Column);
        list.AddNames(names->Tables, TKind::Table);
        list.AddNames(names->Views, TKind::View);
        list.AddNames(names->Procedures, TKind::Procedure);
    }
    list.AddKeywords();
    return list.Items();
}
