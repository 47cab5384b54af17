/*
 * Keeps the catalogue names of each alias and reads them one alias at a time on a background job.
 * Names and Reread put an alias in the queue through Want, StartNext takes the first one when no
 * read is on, Store receives its names in two steps, and Finish starts the next. Failed aliases
 * are remembered, so that Names does not try them again at each call; Reread does.
 */
#include "CompletionNames.h"

#include "Catalogue.h"
#include "Firebird_Location_DM.h"

#include <memory>

TCompletionNames::TCompletionNames(QObject* parent) : QObject(parent) {}

TCompletionNames::~TCompletionNames()
{
    // An attach the server does not answer is not waited for.
    FJob.LetGo(gui::TBackgroundJob::LetGoWaitMs);
}

const TCatalogueNames* TCompletionNames::Names(const QString& alias)
{
    const auto found = FNames.find(alias);
    if (found != FNames.end())
        return &found->second;
    if (!FFailed.contains(alias))
        Want(alias);
    return nullptr;
}

void TCompletionNames::Reread(const QString& alias)
{
    FFailed.removeAll(alias);
    Want(alias);
}

void TCompletionNames::Want(const QString& alias)
{
    // An alias waiting or being read is not queued twice.
    if (!FWanted.contains(alias) && !(Reading() && FReadAlias == alias))
        FWanted.push_back(alias);
    StartNext();
}

void TCompletionNames::StartNext()
{
    if (Reading() || FWanted.isEmpty())
        return;
    FReadAlias = FWanted.takeFirst();
    std::string location;
    try {
        location = Firebird_Location().GetDatabasePath(FReadAlias.toStdString());
    } catch (const std::exception&) {
        // an alias file that cannot be read: no location
    }
    if (location.empty()) {
        FFailed.push_back(FReadAlias);
        StartNext();
        return;
    }
    FDatabase->SetDatabaseName(location);
    // The job holds its own share of the connection, which therefore outlives this object when the
    // read is let go.
    FJob.Start(
        *FDatabase,
        [this, database = FDatabase, post = FJob.Poster(), alias = FReadAlias] {
            // Tables first, columns next, to the window before the connection closes.
            const auto handOver = [this, &post, &alias](TCatalogueNames names, bool complete) {
                auto read = std::make_shared<TCatalogueNames>(std::move(names));
                post([this, alias, read, complete] { Store(alias, std::move(*read), complete); });
            };
            handOver(TCatalogue(*database).Names([&](const TCatalogueNames& relations) { handOver(relations, false); }),
                     true);
            database->Close();
        },
        [this](const gui::TJobOutcome& outcome) { Finish(outcome); });
}

void TCompletionNames::Store(const QString& alias, TCatalogueNames names, bool complete)
{
    // Creates the entry on the first hand-over, so Names answers with tables and views before
    // their columns are there.
    TCatalogueNames& kept = FNames[alias];
    if (!complete)
        names.Columns = std::move(kept.Columns); // the columns read before serve until the new ones come
    kept = std::move(names);
    if (OnRead)
        OnRead(alias);
}

void TCompletionNames::Finish(const gui::TJobOutcome& outcome)
{
    if (outcome.Error || outcome.Cancelled) {
        FDatabase->ForceClose();
        // An alias that already has names keeps them and is not marked as failed.
        if (!FNames.count(FReadAlias))
            FFailed.push_back(FReadAlias);
    }
    // Comes last because it replaces FReadAlias, which the lines above still need.
    StartNext();
}

