#include "CompletionNames.h"

#include "Catalogue.h"
#include "Firebird_Location_DM.h"

TCompletionNames::TCompletionNames(QObject* parent) : QObject(parent) {}

TCompletionNames::~TCompletionNames()
{
    FJob.Abandon();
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
    FDatabase.SetDatabaseName(location);
    FJob.Start(
        FDatabase,
        [this] {
            FRead = TCatalogue(FDatabase).Names();
            FDatabase.Close();
        },
        [this](const gui::TJobOutcome& outcome) { Finish(outcome); });
}

void TCompletionNames::Finish(const gui::TJobOutcome& outcome)
{
    const QString alias = FReadAlias;
    if (outcome.Error || outcome.Cancelled) {
        FDatabase.ForceClose();
        if (!FNames.count(alias))
            FFailed.push_back(alias);
    } else
        FNames[alias] = std::move(FRead);
    FRead = {};
    StartNext();
    if (OnRead)
        OnRead(alias);
}

