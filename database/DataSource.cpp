/*
 * Relays one data set's events to its own listeners, replacing just the inner subscription when
 * the data set changes.
 */
#include "DataSource.h"

TDataSource::TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }

TDataSource::~TDataSource() = default;

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    FLink.Reset();
    FDataSet = dataSet;
    if (FDataSet)
        FLink = FDataSet->Subscribe([this](const TDataEventInfo& info) { Forward(info); });
    FEvents.Notify(TDataEvent::deDataSetChange);
}

void TDataSource::Forward(const TDataEventInfo& info)
{
    // Not relayed: the pointer is cleared first, so listeners told of deDataSetChange find no data
    // set.
    if (info.Event == TDataEvent::deDestroying) {
        FLink.Reset();
        FDataSet = nullptr;
        FEvents.Notify(TDataEvent::deDataSetChange);
        return;
    }
    FEvents.Notify(info.Event, info.Row);
}
