// The background job on a real embedded database: the work runs off the
// window's thread, its outcome comes back on it, a cancel reaches the server
// for as long as the work goes on, and a replaced job's outcome is dropped.
#include "BackgroundJob.h"

#include "DBErrors.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>
#include <optional>
#include <string>

namespace {

using testsupport::TestDatabase;

const char* const Endless =
    "execute block as declare N bigint = 0; begin while (N < 900000000000) do N = N + 1; end";

class BackgroundJob : public ::testing::Test {
protected:
    BackgroundJob()
    {
        database.SetDatabaseName(db.location());
        database.Open();
    }
    // Runs `sql` on the test's attachment in a transaction of its own, committed.
    void Execute(const std::string& sql)
    {
        TIBTransaction transaction;
        transaction.SetDefaultDatabase(&database);
        TIBQuery query;
        query.SetDatabase(&database);
        query.SetTransaction(&transaction);
        query.SetSQL(sql);
        query.ExecSQL();
        transaction.Commit();
    }
    int Rows()
    {
        TIBTransaction transaction;
        transaction.SetDefaultDatabase(&database);
        TIBQuery query;
        query.SetDatabase(&database);
        query.SetTransaction(&transaction);
        query.SetSQL("select count(*) from T");
        query.Open();
        return query.Fields(0).AsInteger();
    }
    // Waits, the event loop running, until the job has handed over its outcome.
    void WaitForOutcome()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000)) << "no outcome";
    }
    gui::TBackgroundJob::TFinished Record()
    {
        return [this](const gui::TJobOutcome& o) {
            finishedOnWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            outcome = o;
        };
    }
    static std::string Message(const std::exception_ptr& error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    TestDatabase db{"CREATE TABLE T (N INTEGER);"};
    TIBDatabase database;
    gui::TBackgroundJob job;
    std::optional<gui::TJobOutcome> outcome;
    bool finishedOnWindowThread = false;
};

TEST_F(BackgroundJob, WorkRunsOffTheWindowsThreadAndItsOutcomeComesBackOnIt)
{
    const struct {
        const char* sql;
        const char* error; // the start of the message, or empty
    } cases[] = {{"insert into T values (1)", ""}, {"insert into NOSUCH values (1)", "Dynamic SQL Error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        outcome.reset();
        std::atomic<bool> offThread{false};
        job.Start(
            database,
            [&] {
                offThread = QThread::currentThread() != QCoreApplication::instance()->thread();
                Execute(c.sql);
            },
            Record());
        EXPECT_TRUE(job.Running());
        WaitForOutcome();
        EXPECT_FALSE(job.Running());
        EXPECT_TRUE(offThread);
        EXPECT_TRUE(finishedOnWindowThread);
        EXPECT_FALSE(outcome->Cancelled);
        if (*c.error) {
            ASSERT_TRUE(outcome->Error);
            EXPECT_EQ(Message(outcome->Error).rfind(c.error, 0), 0u) << Message(outcome->Error);
        } else {
            EXPECT_FALSE(outcome->Error);
        }
    }
    EXPECT_EQ(Rows(), 1);
}

// The work runs one endless statement after another: each is stopped on the
// server, the second by a request repeated after the first one ended.
TEST_F(BackgroundJob, CancelStopsTheWorkOnTheServerForAsLongAsItGoesOn)
{
    std::atomic<int> stopped{0};
    job.Start(
        database,
        [&] {
            for (int i = 0; i < 2; ++i) {
                try {
                    Execute(Endless);
                } catch (const EIBInterBaseError&) {
                    ++stopped;
                }
            }
        },
        Record());
    QTest::qWait(300);
    ASSERT_TRUE(job.Running());
    EXPECT_FALSE(job.CancelRequested());
    job.Cancel();
    EXPECT_TRUE(job.CancelRequested());
    WaitForOutcome();
    EXPECT_EQ(stopped, 2);
    EXPECT_TRUE(outcome->Cancelled);
    EXPECT_FALSE(outcome->Error);
    EXPECT_TRUE(finishedOnWindowThread);
}

// Work that stops by itself between its steps is not cut short on the server within its grace.
TEST_F(BackgroundJob, WorkGivenAGraceStopsAtItsOwnSafePoint)
{
    std::atomic<int> steps{0};
    job.Start(
        database,
        [&] {
            while (!job.CancelRequested()) {
                Execute("insert into T values (4)");
                ++steps;
            }
        },
        Record(), 30000);
    QTest::qWait(300);
    job.Cancel();
    WaitForOutcome();
    EXPECT_TRUE(outcome->Cancelled);
    EXPECT_FALSE(outcome->Error) << Message(outcome->Error);
    EXPECT_EQ(Rows(), steps.load());
    EXPECT_GT(steps, 0);
}

TEST_F(BackgroundJob, StopWaitsForTheCancelledWorkAndHandsOverItsOutcomeAtOnce)
{
    job.Start(database, [&] { Execute(Endless); }, Record());
    QTest::qWait(200);
    job.Stop();
    EXPECT_FALSE(job.Running());
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->Cancelled);
    ASSERT_TRUE(outcome->Error);
    EXPECT_NE(Message(outcome->Error).find("operation was cancelled"), std::string::npos) << Message(outcome->Error);
    // The attachment goes on.
    Execute("insert into T values (2)");
    EXPECT_EQ(Rows(), 1);
}

TEST_F(BackgroundJob, AReplacedOrAbandonedJobsLateOutcomeIsDropped)
{
    int firstFinished = 0;
    job.Start(database, [&] { Execute(Endless); }, [&](const gui::TJobOutcome&) { ++firstFinished; });
    QTest::qWait(100);
    job.Start(database, [&] { Execute("insert into T values (3)"); }, Record());
    WaitForOutcome();
    EXPECT_FALSE(outcome->Error);
    EXPECT_FALSE(outcome->Cancelled);

    // A quick job whose notice is already queued when it is abandoned.
    outcome.reset();
    job.Start(database, [] {}, Record());
    QThread::msleep(50);
    job.Abandon();
    QTest::qWait(100);
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(firstFinished, 0);
}

// Jobs one after another run on the one worker the job object keeps, and
// what a job holds is let go before its outcome comes back.
TEST_F(BackgroundJob, JobsShareOneWorkerThatLetsGoOfEachJobBeforeItsOutcome)
{
    std::vector<int> jobsOnTheirThread;
    for (int i = 0; i < 3; ++i) {
        outcome.reset();
        auto held = std::make_shared<int>(i);
        std::weak_ptr<int> watch = held;
        bool heldAtOutcome = true;
        job.Start(
            database,
            [&jobsOnTheirThread, held = std::move(held)] {
                thread_local int jobsOnThisThread = 0;
                jobsOnTheirThread.push_back(++jobsOnThisThread);
            },
            [&](const gui::TJobOutcome& o) {
                heldAtOutcome = !watch.expired();
                outcome = o;
            });
        WaitForOutcome();
        EXPECT_FALSE(heldAtOutcome) << "job " << i;
    }
    EXPECT_EQ(jobsOnTheirThread, (std::vector<int>{1, 2, 3}));
}

} // namespace
