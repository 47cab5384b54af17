#pragma once
// Change notifications of a data set, with any number of listeners.
// Subscribe() hands back a TSubscription; the listener is removed when that
// handle goes, whichever of notifier and handle dies first.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

enum class TDataEvent {
    deLayoutChange,  // opened, closed, or the field list changed: re-read everything
    deRowsFetched,   // rows Row .. RecordCount()-1 arrived from the server
    deRecordMove,    // the current row is now Row (-1: none)
    deStateChange,   // State() changed
    deDataChange,    // values of row Row changed
    deRowInserted,   // a row was inserted at Row (the rows after it moved down)
    deRowDeleted,    // the row at Row was removed (the rows after it moved up)
    deDataSetChange, // a data source now points to another data set (or none)
    deDestroying,    // the data set is being destroyed: drop every pointer to it, call nothing
};

struct TDataEventInfo {
    TDataEvent Event;
    int Row = -1;
};

using TDataEventHandler = std::function<void(const TDataEventInfo&)>;

class TSubscription {
public:
    TSubscription() = default;
    ~TSubscription() { Reset(); }
    TSubscription(TSubscription&& other) noexcept;
    TSubscription& operator=(TSubscription&& other) noexcept;
    TSubscription(const TSubscription&) = delete;
    TSubscription& operator=(const TSubscription&) = delete;

    // Removes the listener now.
    void Reset();

private:
    friend class TDataEvents;
    struct Registry;
    TSubscription(std::weak_ptr<Registry> registry, std::uint64_t id)
        : FRegistry(std::move(registry)), FId(id) {}
    std::weak_ptr<Registry> FRegistry;
    std::uint64_t FId = 0;
};

class TDataEvents {
public:
    TDataEvents();
    TDataEvents(const TDataEvents&) = delete;
    TDataEvents& operator=(const TDataEvents&) = delete;

    [[nodiscard]] TSubscription Subscribe(TDataEventHandler handler);
    // Calls every listener subscribed now; a listener removed during the
    // call (by itself or another) is not called afterwards.
    void Notify(TDataEvent event, int row = -1) const;

private:
    std::shared_ptr<TSubscription::Registry> FRegistry;
};

struct TSubscription::Registry {
    std::uint64_t NextId = 1;
    std::map<std::uint64_t, std::shared_ptr<TDataEventHandler>> Handlers;
};
