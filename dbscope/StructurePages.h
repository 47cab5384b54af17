#pragma once
// The Structure and DDL tabs beside the Data tab: filled for the selected
// table from the catalogue, read through the background job so that a large
// catalogue never holds the window up.

#include "BackgroundJob.h"
#include "CatalogueTypes.h"

#include <QObject>

#include <memory>
#include <string>

class QTabWidget;
class TDdlView;
class TIBDatabase;
class TStructureView;

class TStructurePages : public QObject {
public:
    // Adds the two tabs, hidden, to `pages`.
    explicit TStructurePages(QTabWidget& pages);

    // Shows the tabs and reads `relation` on `database` in the background;
    // the tabs fill when the read has ended (a failure is said in the DDL tab).
    void Show(TIBDatabase& database, const std::string& relation);
    // Hides the tabs; a read still running is abandoned.
    void Hide();
    // Abandons a read still running (before its connection changes or closes).
    void Stop() { FJob.Abandon(); }
    bool Reading() const { return FJob.Running(); }

    TStructureView* const Structure;
    TDdlView* const Ddl;

private:
    void SetVisible(bool visible);
    void Finished(const gui::TJobOutcome& outcome);

    QTabWidget& FPages;
    gui::TBackgroundJob FJob;
    std::shared_ptr<TCatalogueRelation> FRead;
};
