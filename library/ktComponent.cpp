/*
 * Keeps one destruction callback per watcher and runs them from the base destructor, when the
 * derived parts are already gone, so a callback must not use the dying object.
 */
#include "ktComponent.h"

#include <algorithm>

TktComponent::~TktComponent()
{
    // Callbacks may remove other watches; take the list first.
    std::vector<Watch> watches = std::move(Watches_);
    for (Watch& watch : watches)
        watch.Callback();
}

void TktComponent::FreeNotification(const void* watcher, std::function<void()> callback)
{
    RemoveFreeNotification(watcher);
    Watches_.push_back({watcher, std::move(callback)});
}

void TktComponent::RemoveFreeNotification(const void* watcher)
{
    std::erase_if(Watches_, [watcher](const Watch& w) { return w.Watcher == watcher; });
}
