#pragma once
// The names of each alias's database for completion, read from the catalogue
// on a worker thread over a connection of their own (the session's serves
// the runs), once per alias and again on request. The connection is closed
// after each read, once the names have been handed over.

#include "BackgroundJob.h"
#include "CatalogueNames.h"
#include "IBDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class TCompletionNames : public QObject {
public:
    explicit TCompletionNames(QObject* parent = nullptr);
    // A read still on is stopped, or left to end on its own when it does not stop at once.
    ~TCompletionNames() override;

    // The alias's names; null until they have been read. The first call for
    // an alias starts its read.
    const TCatalogueNames* Names(const QString& alias);
    // Reads the alias's names again; the old ones serve until then.
    void Reread(const QString& alias);
    // Whether the alias's last read failed (an unknown alias, a database
    // that cannot be opened): it then has no names.
    bool ReadFailed(const QString& alias) const { return FFailed.contains(alias); }
    bool Reading() const { return FJob.Running(); }

    // Called on the window's thread when an alias's names have been read.
    std::function<void(const QString& alias)> OnRead;

private:
    void Want(const QString& alias);
    void StartNext();
    // `complete` false: tables, views and procedures, their columns still to come.
    void Store(const QString& alias, TCatalogueNames names, bool complete);
    void Finish(const gui::TJobOutcome& outcome);

    std::shared_ptr<TIBDatabase> FDatabase = std::make_shared<TIBDatabase>(); // shared with a read let go
    gui::TBackgroundJob FJob;
    std::map<QString, TCatalogueNames> FNames;
    QStringList FFailed;
    QStringList FWanted;     // to read, in turn
    QString FReadAlias;      // being read
};
