#pragma once
// Reopens a data set on the background job while the window goes on: the
// data source lets go of the data set meanwhile, so that no control reads
// it, and takes it back on the window's thread when the reopening has
// ended. One that ends within a short wait is finished at once, so a quick
// reopening never shows an empty grid.

#include "BackgroundJob.h"

#include <QObject>

#include <exception>
#include <functional>

class TDataSource;
class TIBDatabase;

struct TReopenJob {
    std::function<void()> Reopen; // on the worker thread
    std::function<void()> Slow;   // the reopening outlasted the short wait
    // On the window's thread, the data set given back: the error Reopen
    // raised, and whether it was stopped.
    std::function<void(std::exception_ptr error, bool stopped)> Finished;
};

class TBackgroundReopen : public QObject {
public:
    explicit TBackgroundReopen(QObject* parent = nullptr);
    // Stops a running reopening.
    ~TBackgroundReopen() override;

    // Stops a running reopening, then starts this one on `source`'s data set,
    // whose statements run on `database`.
    void Start(TDataSource& source, TIBDatabase& database, TReopenJob job);
    bool Running() const { return FJob.Running(); }
    // Cancels a running reopening on the server until it has ended, and finishes it.
    void Stop() { FJob.Stop(); }

    // How long Start waits for a quick reopening, in milliseconds.
    int QuickWaitMs = 50;

private:
    gui::TBackgroundJob FJob;
};
