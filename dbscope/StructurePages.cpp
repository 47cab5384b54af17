/*
 * Fills two tabs from one background read of a relation. Show empties the views, reveals the tabs
 * and starts the job; Finished passes the result to both views or puts the error in the DDL one.
 */
#include "StructurePages.h"

#include "Catalogue.h"
#include "DdlView.h"
#include "StructureView.h"

#include <QTabWidget>

#include <stdexcept>

TStructurePages::TStructurePages(QTabWidget& pages)
    : QObject(&pages), Structure(new TStructureView), Ddl(new TDdlView), FPages(pages)
{
    FPages.addTab(Structure, QStringLiteral("Structure"));
    FPages.addTab(Ddl, QStringLiteral("DDL"));
    SetVisible(false);
}

void TStructurePages::Show(TIBDatabase& database, const std::string& relation)
{
    Structure->Clear();
    Ddl->clear();
    SetVisible(true);
    // Each read gets an object of its own, which its job keeps alive; a dropped job can therefore
    // not write into the one FRead now holds.
    auto read = std::make_shared<TCatalogueRelation>();
    FRead = read;
    // The job holds `database` by reference, so it must stay alive until the read has ended or
    // been abandoned.
    FJob.Start(
        database, [&database, relation, read] { *read = TCatalogue(database).Relation(relation); },
        [this](const gui::TJobOutcome& outcome) { Finished(outcome); });
}

void TStructurePages::Hide()
{
    FJob.Abandon();
    SetVisible(false);
}

void TStructurePages::SetVisible(bool visible)
{
    FPages.setTabVisible(FPages.indexOf(Structure), visible);
    FPages.setTabVisible(FPages.indexOf(Ddl), visible);
}

void TStructurePages::Finished(const gui::TJobOutcome& outcome)
{
    if (outcome.Cancelled)
        return;
    try {
        if (outcome.Error)
            std::rethrow_exception(outcome.Error);
        Structure->Show(*FRead);
        Ddl->Show(*FRead);
    } catch (const std::exception& e) {
        Ddl->setPlainText(QStringLiteral("The structure could not be read: %1").arg(QString::fromStdString(e.what())));
    }
}
