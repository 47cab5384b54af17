#pragma once
// Base of the library's components: an object that others may watch for
// its destruction (a file component watches its control, an action its
// file component).

#include <functional>
#include <vector>

class TktComponent {
public:
    TktComponent() = default;
    TktComponent(const TktComponent&) = delete;
    TktComponent& operator=(const TktComponent&) = delete;
    virtual ~TktComponent();

    // watcher's callback runs when this component is destroyed; one entry per watcher.
    void FreeNotification(const void* watcher, std::function<void()> callback);
    void RemoveFreeNotification(const void* watcher);

private:
    struct Watch {
        const void* Watcher;
        std::function<void()> Callback;
    };
    std::vector<Watch> Watches_;
};
