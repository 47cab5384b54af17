#pragma once
// Connects a data set to the views that show it. Listeners subscribe here
// and keep their subscription when the data source moves to another data set.

#include "DataEvents.h"
#include "DataSet.h"

class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    // Listeners get deDataSetChange. When the data set is destroyed the
    // data source points to none and listeners get deDataSetChange.
    void SetDataSet(TDataSet* dataSet);
    TDataSetState State() const { return FDataSet ? FDataSet->State() : TDataSetState::dsInactive; }

    // Every event of the current data set is passed on.
    [[nodiscard]] TSubscription Subscribe(TDataEventHandler handler) { return FEvents.Subscribe(std::move(handler)); }

private:
    void Forward(const TDataEventInfo& info);

    TDataSet* FDataSet = nullptr;
    TSubscription FLink;
    TDataEvents FEvents;
};
