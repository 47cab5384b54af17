/*
 * Delivers data events to handlers kept in a registry that the notifier owns and each subscription
 * refers to weakly. Destroying the notifier first is therefore harmless: a later Reset finds no
 * registry and does nothing.
 */
#include "DataEvents.h"

#include <vector>

TSubscription::TSubscription(TSubscription&& other) noexcept
    : FRegistry(std::move(other.FRegistry)), FId(other.FId)
{
    other.FRegistry.reset();
}

TSubscription& TSubscription::operator=(TSubscription&& other) noexcept
{
    if (this != &other) {
        // The handler held so far must be removed first, or it would stay registered with nobody
        // able to remove it.
        Reset();
        FRegistry = std::move(other.FRegistry);
        FId = other.FId;
        other.FRegistry.reset();
    }
    return *this;
}

void TSubscription::Reset()
{
    if (auto registry = FRegistry.lock())
        registry->Handlers.erase(FId);
    FRegistry.reset();
}

TDataEvents::TDataEvents() : FRegistry(std::make_shared<TSubscription::Registry>()) {}

TSubscription TDataEvents::Subscribe(TDataEventHandler handler)
{
    std::uint64_t id = FRegistry->NextId++;
    FRegistry->Handlers.emplace(id, std::make_shared<TDataEventHandler>(std::move(handler)));
    return TSubscription(FRegistry, id);
}

void TDataEvents::Notify(TDataEvent event, int row) const
{
    if (FRegistry->Handlers.empty())
        return;
    // Keep the registry alive even if a listener destroys the notifier's owner.
    std::shared_ptr<TSubscription::Registry> registry = FRegistry;
    // Handlers may subscribe or unsubscribe while they run, so the loop follows a copy of the ids.
    // Those added during the round wait for the next event.
    std::vector<std::uint64_t> ids;
    ids.reserve(registry->Handlers.size());
    for (const auto& entry : registry->Handlers)
        ids.push_back(entry.first);
    const TDataEventInfo info{event, row};
    for (std::uint64_t id : ids) {
        auto it = registry->Handlers.find(id);
        // An earlier handler in this round has removed this one.
        if (it == registry->Handlers.end())
            continue;
        // Sharing the handler keeps it alive while it runs, even if it ends its own subscription.
        std::shared_ptr<TDataEventHandler> handler = it->second;
        (*handler)(info);
    }
}
