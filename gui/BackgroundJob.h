#pragma once
// Database work off the window's thread: one job at a time runs on the job's
// own worker thread (made at the first job, kept until the job object goes),
// on the attachment it was given; Cancel asks the server to stop it,
// again and again until the work has ended; the outcome comes back on the
// window's thread. A job that is replaced or abandoned is waited for and its
// late outcome dropped.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class TIBDatabase;

namespace gui {

struct TJobOutcome {
    std::exception_ptr Error; // what the work raised, if anything
    bool Cancelled = false;   // Cancel, Stop or Abandon was asked for while it ran
};

class TBackgroundJob : public QObject {
public:
    using TWork = std::function<void()>;
    using TFinished = std::function<void(const TJobOutcome&)>;

    explicit TBackgroundJob(QObject* parent = nullptr);
    // Abandons a running job and ends the worker thread.
    ~TBackgroundJob() override;
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;

    // Abandons a running job, then runs `work` on a worker thread. `database`
    // is the attachment the work uses: the one a cancel stops. `finished`
    // gets the outcome on this object's thread once the work has ended.
    // Work that stops by itself at a safe point (it reads CancelRequested)
    // gets `cancelGraceMs` to do so before Cancel asks the server.
    void Start(TIBDatabase& database, TWork work, TFinished finished, int cancelGraceMs = 0);
    // True from Start until the outcome has been handed over (or dropped).
    bool Running() const { return FRunning; }

    // Asks the server to stop the work (after the job's grace), and asks again
    // every CancelRepeatMs until it has ended; returns at once.
    void Cancel();
    // Whether the running job was asked to stop; the work may read it between
    // its steps (any thread).
    bool CancelRequested() const { return FCancelRequested; }
    // Cancels at once and waits until the work has ended, then hands over its outcome.
    void Stop();
    // Waits up to `milliseconds` for the work to end; when it has, hands over
    // its outcome at once and returns true.
    bool FinishWithin(int milliseconds);
    // Cancels and waits until the work has ended; its outcome is dropped.
    void Abandon();

    int CancelRepeatMs = 100;

private:
    void WaitCancelling();
    bool WaitFor(int milliseconds);
    void Finish(unsigned generation);
    void RepeatCancel();
    void WorkerLoop();
    void RunOne(TWork work, unsigned generation);

    std::thread FWorker;
    std::mutex FMutex;
    std::condition_variable FWake;  // a job is waiting, or the worker is to end
    std::condition_variable FEnded;
    TWork FWork;                   // under FMutex: the job the worker is to take
    unsigned FWorkGeneration = 0;  // under FMutex: FWork's generation
    bool FQuit = false;            // under FMutex
    bool FDone = false;            // under FMutex
    std::exception_ptr FError;     // written by the worker before FDone
    bool FRunning = false;         // window's thread: from Start until handed over
    std::atomic<bool> FCancelRequested{false};
    unsigned FGeneration = 0;      // tells a late notice of an earlier job apart
    TIBDatabase* FDatabase = nullptr;
    int FCancelGraceMs = 0;
    TFinished FFinished;
    QTimer FCancelTimer;
};

} // namespace gui
