#pragma once
// Database work off the window's thread: one job at a time runs on the job's
// own worker thread (made at the first job, kept until the job object goes),
// on the attachment it was given; Cancel asks the server to stop it,
// again and again until the work has ended; the outcome comes back on the
// window's thread. A job that is replaced or abandoned is waited for and its
// late outcome dropped. Work that owns what it uses (an attach the server
// may never answer) can instead be let go: it ends on its own thread, which
// the window never waits for.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

class TIBDatabase;

namespace gui {

struct TJobOutcome {
    std::exception_ptr Error; // what the work raised, if anything
    bool Cancelled = false;   // Cancel, Stop or Abandon was asked for while it ran
};

class TBackgroundJob : public QObject {
    struct TWorker;

public:
    using TWork = std::function<void()>;
    using TFinished = std::function<void(const TJobOutcome&)>;

    explicit TBackgroundJob(QObject* parent = nullptr);
    // Abandons a running job and ends the worker thread; work that was let
    // go ends on its own.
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
    // Cancels and waits up to `milliseconds`; work still running then is left
    // to end on its worker thread, which ends with it. Its outcome is dropped,
    // and no job runs on this object any more. Only for work that owns all it
    // uses (the database it attaches to included).
    void LetGo(int milliseconds);
    // How long a window waits for such work to stop before it lets it go.
    static constexpr int LetGoWaitMs = 500;
    // Work let go that has not ended yet, in the whole process: the client
    // library cannot shut down under it.
    static bool WorkLeftRunning();

    // Hands steps from the work (any thread) to this object's thread, as long
    // as the job was not let go; the work keeps a copy, which stays valid
    // after the job object went.
    class TPoster {
    public:
        void operator()(std::function<void()> step) const;

    private:
        friend class TBackgroundJob;
        std::shared_ptr<TWorker> FWorker;
        QObject* FJob = nullptr;
    };
    TPoster Poster();

    int CancelRepeatMs = 100;

private:

    void WaitCancelling();
    bool WaitFor(int milliseconds);
    void Finish(unsigned generation);
    void RepeatCancel();
    void EndWorker();

    std::shared_ptr<TWorker> FWorker; // shared with the worker thread, which may outlive this object
    std::thread FThread;
    bool FRunning = false;            // window's thread: from Start until handed over
    std::atomic<bool> FCancelRequested{false};
    unsigned FGeneration = 0;         // tells a late notice of an earlier job apart
    TIBDatabase* FDatabase = nullptr;
    int FCancelGraceMs = 0;
    TFinished FFinished;
    QTimer FCancelTimer;
};

} // namespace gui
