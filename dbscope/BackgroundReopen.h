#pragma once
// Reopens a data set on a worker thread while the window goes on: the data
// source lets go of the data set meanwhile, so that no control reads it, and
// takes it back on the window's thread when the reopening has ended. One
// that ends within a short wait is finished at once, so a quick reopening
// never shows an empty grid.

#include <QObject>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class TDataSet;
class TDataSource;

struct TReopenJob {
    std::function<void()> Reopen;  // on the worker thread
    std::function<void()> Cancel;  // asks the database to stop Reopen; from the window's thread
    std::function<void()> Slow;    // the reopening outlasted the short wait
    // On the window's thread, the data set given back: the error Reopen
    // raised, and whether Stop ended it.
    std::function<void(std::exception_ptr error, bool stopped)> Finished;
};

class TBackgroundReopen : public QObject {
public:
    explicit TBackgroundReopen(QObject* parent = nullptr);
    // Stops a running reopening.
    ~TBackgroundReopen() override;

    // Stops a running reopening, then starts this one on `source`'s data set.
    void Start(TDataSource& source, TReopenJob job);
    bool Running() const { return FWorker.joinable(); }
    // Cancels a running reopening, asking again until it has ended, and finishes it.
    void Stop();

    // How long Start waits for a quick reopening, in milliseconds.
    int QuickWaitMs = 50;

private:
    bool WaitFor(int milliseconds);
    void Finish(unsigned generation, bool stopped);

    std::thread FWorker;
    std::mutex FMutex;
    std::condition_variable FEnded;
    bool FDone = false;
    std::exception_ptr FError;
    unsigned FGeneration = 0; // tells a late notice of an earlier worker apart
    TDataSource* FSource = nullptr;
    TDataSet* FDataSet = nullptr;
    TReopenJob FJob;
};
