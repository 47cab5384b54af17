#include "BackgroundJob.h"

#include "IBDatabase.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace gui {

namespace {

// Work let go that has not ended yet.
std::atomic<int> LeftRunning{0};

} // namespace

// What the job object shares with its worker thread.
struct TBackgroundJob::TWorker {
    std::mutex Mutex;
    std::condition_variable Wake;  // a job is waiting, or the worker is to end
    std::condition_variable Ended;
    TWork Work;                    // under Mutex: the job the worker is to take
    unsigned WorkGeneration = 0;   // under Mutex: Work's generation
    bool Quit = false;             // under Mutex
    bool Done = false;             // under Mutex
    bool LetGo = false;            // under Mutex: the job object let go, nothing is posted to it
    bool CountedLeft = false;      // under Mutex: counted in LeftRunning
    std::exception_ptr Error;      // written by the worker before Done

    // The worker waits for each job in turn; a thread kept warm starts a job
    // at once, with its stack and memory arena ready.
    void Loop(TBackgroundJob* job);
    // True when the worker is to end after this job.
    bool RunOne(std::unique_lock<std::mutex>& lock, TBackgroundJob* job);
};

void TBackgroundJob::TWorker::Loop(TBackgroundJob* job)
{
    std::unique_lock<std::mutex> lock(Mutex);
    for (;;) {
        Wake.wait(lock, [this] { return Quit || Work; });
        if (Quit || RunOne(lock, job))
            return;
    }
}

bool TBackgroundJob::TWorker::RunOne(std::unique_lock<std::mutex>& lock, TBackgroundJob* job)
{
    TWork work = std::exchange(Work, nullptr);
    const unsigned generation = WorkGeneration;
    lock.unlock();
    std::exception_ptr error;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    work = nullptr; // what the job holds goes before the window hears of its end
    lock.lock();
    Error = error;
    Done = true;
    Ended.notify_all();
    if (LetGo) {
        if (std::exchange(CountedLeft, false))
            --LeftRunning;
        return true;
    }
    QMetaObject::invokeMethod(job, [job, generation] { job->Finish(generation); }, Qt::QueuedConnection);
    return false;
}

void TBackgroundJob::TPoster::operator()(std::function<void()> step) const
{
    const std::lock_guard<std::mutex> lock(FWorker->Mutex);
    if (!FWorker->LetGo)
        QMetaObject::invokeMethod(FJob, std::move(step), Qt::QueuedConnection);
}

TBackgroundJob::TBackgroundJob(QObject* parent) : QObject(parent), FWorker(std::make_shared<TWorker>())
{
    connect(&FCancelTimer, &QTimer::timeout, this, &TBackgroundJob::RepeatCancel);
}

TBackgroundJob::~TBackgroundJob()
{
    Abandon();
    EndWorker();
}

void TBackgroundJob::EndWorker()
{
    if (!FThread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(FWorker->Mutex);
        FWorker->Quit = true;
    }
    FWorker->Wake.notify_one();
    FThread.join();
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
        const std::lock_guard<std::mutex> lock(FWorker->Mutex);
        FWorker->Done = false;
        FWorker->Error = nullptr;
        FWorker->Work = std::move(work);
        FWorker->WorkGeneration = ++FGeneration;
    }
    if (!FThread.joinable())
        FThread = std::thread([worker = FWorker, this] { worker->Loop(this); });
    FWorker->Wake.notify_one();
}

TBackgroundJob::TPoster TBackgroundJob::Poster()
{
    TPoster poster;
    poster.FWorker = FWorker;
    poster.FJob = this;
    return poster;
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

void TBackgroundJob::LetGo(int milliseconds)
{
    if (Running()) {
        FCancelRequested = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!WaitFor(0) && std::chrono::steady_clock::now() < until) {
            FDatabase->CancelOperation();
            WaitFor(20);
        }
    }
    FCancelTimer.stop();
    FFinished = nullptr;
    {
        const std::lock_guard<std::mutex> lock(FWorker->Mutex);
        FWorker->LetGo = true;
        FWorker->Quit = true;
        if (Running() && !FWorker->Done) {
            FWorker->CountedLeft = true;
            ++LeftRunning;
        }
    }
    FRunning = false;
    FWorker->Wake.notify_one();
    if (FThread.joinable())
        FThread.detach();
}

bool TBackgroundJob::WorkLeftRunning()
{
    return LeftRunning > 0;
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
    std::unique_lock<std::mutex> lock(FWorker->Mutex);
    return FWorker->Ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FWorker->Done; });
}

void TBackgroundJob::Finish(unsigned generation)
{
    if (generation != FGeneration || !Running())
        return;
    FCancelTimer.stop();
    FRunning = false;
    TJobOutcome outcome;
    outcome.Error = std::exchange(FWorker->Error, nullptr);
    outcome.Cancelled = FCancelRequested;
    if (const TFinished finished = std::exchange(FFinished, nullptr))
        finished(outcome);
}

} // namespace gui
