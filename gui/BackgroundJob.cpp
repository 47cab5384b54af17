#include "BackgroundJob.h"

#include "IBDatabase.h"

#include <chrono>
#include <utility>

namespace gui {

TBackgroundJob::TBackgroundJob(QObject* parent) : QObject(parent)
{
    connect(&FCancelTimer, &QTimer::timeout, this, &TBackgroundJob::RepeatCancel);
}

TBackgroundJob::~TBackgroundJob()
{
    Abandon();
    if (!FWorker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FQuit = true;
    }
    FWake.notify_one();
    FWorker.join();
}

void TBackgroundJob::Start(TIBDatabase& database, TWork work, TFinished finished, int cancelGraceMs)
{
    Abandon();
    FDatabase = &database;
    FCancelGraceMs = cancelGraceMs;
    FFinished = std::move(finished);
    FCancelRequested = false;
    FRunning = true;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FDone = false;
        FError = nullptr;
        FWork = std::move(work);
        FWorkGeneration = ++FGeneration;
    }
    if (!FWorker.joinable())
        FWorker = std::thread([this] { WorkerLoop(); });
    FWake.notify_one();
}

// The worker waits for each job in turn; a thread kept warm starts a job at
// once, with its stack and memory arena ready.
void TBackgroundJob::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FQuit || FWork; });
        if (FQuit)
            return;
        TWork work = std::exchange(FWork, nullptr);
        const unsigned generation = FWorkGeneration;
        lock.unlock();
        RunOne(std::move(work), generation);
        lock.lock();
    }
}

void TBackgroundJob::RunOne(TWork work, unsigned generation)
{
    std::exception_ptr error;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    work = nullptr; // what the job holds goes before the window hears of its end
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FError = error;
        FDone = true;
    }
    FEnded.notify_all();
    QMetaObject::invokeMethod(this, [this, generation] { Finish(generation); }, Qt::QueuedConnection);
}

void TBackgroundJob::Cancel()
{
    if (!Running() || FCancelRequested)
        return;
    FCancelRequested = true;
    if (FCancelGraceMs > 0) {
        FCancelTimer.start(FCancelGraceMs);
        return;
    }
    RepeatCancel();
    FCancelTimer.start(CancelRepeatMs);
}

void TBackgroundJob::RepeatCancel()
{
    if (!Running() || WaitFor(0)) {
        FCancelTimer.stop();
        return;
    }
    // Between two requests of the work the server has nothing to stop: asked again.
    FDatabase->CancelOperation();
    FCancelTimer.setInterval(CancelRepeatMs);
}

void TBackgroundJob::Stop()
{
    if (!Running())
        return;
    WaitCancelling();
    Finish(FGeneration);
}

bool TBackgroundJob::FinishWithin(int milliseconds)
{
    if (!Running() || !WaitFor(milliseconds))
        return false;
    Finish(FGeneration);
    return true;
}

void TBackgroundJob::Abandon()
{
    if (!Running())
        return;
    WaitCancelling();
    FCancelTimer.stop();
    FRunning = false;
    FFinished = nullptr;
}

void TBackgroundJob::WaitCancelling()
{
    FCancelRequested = true;
    while (!WaitFor(0)) {
        FDatabase->CancelOperation();
        WaitFor(20);
    }
}

bool TBackgroundJob::WaitFor(int milliseconds)
{
    std::unique_lock<std::mutex> lock(FMutex);
    return FEnded.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FDone; });
}

void TBackgroundJob::Finish(unsigned generation)
{
    if (generation != FGeneration || !Running())
        return;
    FCancelTimer.stop();
    FRunning = false;
    TJobOutcome outcome;
    outcome.Error = std::exchange(FError, nullptr);
    outcome.Cancelled = FCancelRequested;
    if (const TFinished finished = std::exchange(FFinished, nullptr))
        finished(outcome);
}

} // namespace gui
