// Change notifications reach every listener of a data source, and a
// listener's subscription ends safely whichever side goes first.

#include "ib_fixture.h"

#include "DataSource.h"

#include <memory>

using testsupport::TestDatabase;

namespace {

// Records what a data source tells its listeners and compares that with the steps taken on the
// data set behind it. Each Recorder keeps its events in order of arrival together with the
// subscription that delivers them. The first test lets two recorders hear the same table; the
// second destroys data set, source and subscription in different orders.
struct Recorder {
    std::vector<TDataEventInfo> events;
    TSubscription link;
    void Listen(TDataSource& source)
    {
        // The callback holds this recorder's address, so the recorder must stay in place while it
        // listens.
        link = source.Subscribe([this](const TDataEventInfo& e) { events.push_back(e); });
    }
    int Count(TDataEvent kind) const
    {
        int n = 0;
        for (const TDataEventInfo& e : events)
            n += e.Event == kind;
        return n;
    }
    // Searches from the newest event back. The -99 for "none heard" differs from the rows the
    // tests expect, so a missing event fails the comparison.
    int LastRow(TDataEvent kind) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->Event == kind)
                return it->Row;
        return -99;
    }
};

const char* const kSchema = "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10));\n"
                            "INSERT INTO P VALUES (1, 'a');\nINSERT INTO P VALUES (2, 'b');\n";

} // namespace

TEST(IBEvents, EveryListenerHearsTheDataSetsChanges)
{
    TestDatabase db(kSchema);
    IBConnection c(db.location());
    TIBTable table;
    table.SetDatabase(&c.Database);
    table.SetTableName("P");
    // The source is tied to the table before it opens, so the listeners hear the opening too.
    TDataSource source(&table);
    Recorder grid, navigator;
    grid.Listen(source);
    navigator.Listen(source);

    table.Open();
    EXPECT_EQ(grid.Count(TDataEvent::deLayoutChange), 1);
    EXPECT_EQ(navigator.Count(TDataEvent::deStateChange), 1);
    EXPECT_EQ(source.State(), TDataSetState::dsBrowse);

    table.Next();
    // Rows count from 0: the table opens on row 0 and Next moves to row 1, the second of the two.
    EXPECT_EQ(grid.LastRow(TDataEvent::deRecordMove), 1);
    table.Edit();
    table.FieldByName("NAME").SetAsString("x");
    EXPECT_EQ(grid.LastRow(TDataEvent::deDataChange), 1);
    EXPECT_EQ(source.State(), TDataSetState::dsEdit);
    table.Post();
    table.Insert();
    EXPECT_EQ(grid.LastRow(TDataEvent::deRowInserted), 1);
    table.Cancel();
    EXPECT_EQ(grid.LastRow(TDataEvent::deRowDeleted), 1);
    EXPECT_EQ(navigator.Count(TDataEvent::deStateChange), 5); // open, edit, post, insert, cancel
    EXPECT_EQ(grid.events.size(), navigator.events.size());

    // Ends one subscription only; the grid goes on to hear the close as its second layout change.
    navigator.link.Reset();
    size_t heard = navigator.events.size();
    table.Close();
    EXPECT_EQ(navigator.events.size(), heard);
    EXPECT_EQ(grid.Count(TDataEvent::deLayoutChange), 2);
}

TEST(IBEvents, SubscriptionsSurviveEitherSideGoingFirst)
{
    TestDatabase db(kSchema);
    IBConnection c(db.location());
    // Held by pointer so that the test can choose when the query and the source are destroyed.
    auto query = std::make_unique<TIBQuery>();
    query->SetDatabase(&c.Database);
    query->SetSQL("SELECT * FROM P");
    auto source = std::make_unique<TDataSource>(query.get());
    Recorder view;
    view.Listen(*source);

    TIBQuery other;
    source->SetDataSet(&other);
    EXPECT_EQ(view.Count(TDataEvent::deDataSetChange), 1);
    query->Open(); // no longer the source's data set
    EXPECT_EQ(view.Count(TDataEvent::deLayoutChange), 0);

    source->SetDataSet(query.get());
    query.reset(); // the data set goes: the source lets go of it
    EXPECT_EQ(source->DataSet(), nullptr);
    // The three changes are the switch to the other query, the switch back, and the release when
    // the query was destroyed.
    EXPECT_EQ(view.Count(TDataEvent::deDataSetChange), 3);

    source.reset(); // the source goes before its listener's subscription
    // Resetting a subscription whose source is already gone must do no harm.
    view.link.Reset();

    // A listener that ends its own subscription while being notified.
    TDataSource again(&other);
    TSubscription self;
    int calls = 0;
    self = again.Subscribe([&](const TDataEventInfo&) {
        ++calls;
        // Drops the subscription while its own callback is running, so the source must cope with
        // losing a listener in the middle of a notification. The second change of data set then
        // goes unheard, and the count stays at 1.
        self.Reset();
    });
    again.SetDataSet(nullptr);
    again.SetDataSet(&other);
    EXPECT_EQ(calls, 1);
}
