#include "BackgroundJob.h"

#include "IBDatabase.h"

#include <chrono>
#include <utility>

namespace gui {

TBackgroundJob::TBackgroundJob(QObject* parent) : QObject(parent)
{
    connect(&FCancelTimer, &QTimer::timeout, this, &TBackgroundJob::RepeatCancel);
}

TBackgroundJob::~TBackgroundJob() { Abandon(); }

void TBackgroundJob::Start(TIBDatabase& database, TWork work, TFinished finished, int cancelGraceMs)
{
    Abandon();
    FDatabase = &database;
    FCancelGraceMs = cancelGraceMs;
    FFinished = std::move(finished);
    FDone = false;
    FError = nullptr;
    FCancelRequested = false;
    const unsigned generation = ++FGeneration;
    FWorker = std::thread([this, generation, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FError = error;
            FDone = true;
        }
        FEnded.notify_all();
        QMetaObject::invokeMethod(this, [this, generation] { Finish(generation); }, Qt::QueuedConnection);
    });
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

void TBackgroundJob::Abandon()
{
    if (!Running())
        return;
    WaitCancelling();
    FCancelTimer.stop();
    FWorker.join();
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
    FWorker.join();
    TJobOutcome outcome;
    outcome.Error = std::exchange(FError, nullptr);
    outcome.Cancelled = FCancelRequested;
    if (const TFinished finished = std::exchange(FFinished, nullptr))
        finished(outcome);
}

} // namespace gui
