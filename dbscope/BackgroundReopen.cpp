#include "BackgroundReopen.h"

#include "DataSource.h"

#include <chrono>

TBackgroundReopen::TBackgroundReopen(QObject* parent) : QObject(parent) {}

TBackgroundReopen::~TBackgroundReopen() { Stop(); }

void TBackgroundReopen::Start(TDataSource& source, TReopenJob job)
{
    Stop();
    FSource = &source;
    FDataSet = source.DataSet();
    FJob = std::move(job);
    FDone = false;
    FError = nullptr;
    const unsigned generation = ++FGeneration;
    source.SetDataSet(nullptr);
    FWorker = std::thread([this, generation] {
        try {
            FJob.Reopen();
        } catch (...) {
            FError = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FEnded.notify_all();
        QMetaObject::invokeMethod(this, [this, generation] { Finish(generation, false); }, Qt::QueuedConnection);
    });
    if (WaitFor(QuickWaitMs))
        Finish(generation, false);
    else if (FJob.Slow)
        FJob.Slow();
}

void TBackgroundReopen::Stop()
{
    if (!Running())
        return;
    // A cancel reaches only a call the database is running: ask until it ends.
    while (!WaitFor(0)) {
        if (FJob.Cancel)
            FJob.Cancel();
        WaitFor(10);
    }
    Finish(FGeneration, true);
}

bool TBackgroundReopen::WaitFor(int milliseconds)
{
    std::unique_lock<std::mutex> lock(FMutex);
    return FEnded.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FDone; });
}

void TBackgroundReopen::Finish(unsigned generation, bool stopped)
{
    if (generation != FGeneration || !FWorker.joinable())
        return;
    FWorker.join();
    FSource->SetDataSet(FDataSet);
    const TReopenJob job = std::exchange(FJob, {});
    if (job.Finished)
        job.Finished(std::exchange(FError, nullptr), stopped);
}
