/*
 * Takes the data set off its source for the length of a background job and puts it back before the
 * caller's completion runs.
 */
#include "BackgroundReopen.h"

#include "DataSource.h"

TBackgroundReopen::TBackgroundReopen(QObject* parent) : QObject(parent) {}

TBackgroundReopen::~TBackgroundReopen() { Stop(); }

void TBackgroundReopen::Start(TDataSource& source, TIBDatabase& database, TReopenJob job)
{
    // The previous run's completion gives the data set back, so DataSet() below does not find
    // null.
    Stop();
    TDataSet* dataSet = source.DataSet();
    source.SetDataSet(nullptr);
    FJob.Start(database, std::move(job.Reopen),
               [&source, dataSet, finished = std::move(job.Finished)](const gui::TJobOutcome& outcome) {
                   source.SetDataSet(dataSet);
                   if (finished)
                       finished(outcome.Error, outcome.Cancelled);
               });
    if (!FJob.FinishWithin(QuickWaitMs) && job.Slow)
        job.Slow();
}
