#pragma once
// Tells once of a record whose statement has run for about a second: in a
// load, most likely a wait for a row that another transaction holds. A
// thread of its own looks a few times a second, so the record's own thread
// only notes when its statement starts and ends.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace datloader {

class TLockWaitWatch {
public:
    // `notice` gets the text, on the watch's thread. `lockTimeout` is the
    // longest wait, in seconds, that the text names.
    TLockWaitWatch(std::function<void(const std::string&)> notice, int lockTimeout);
    ~TLockWaitWatch();
    TLockWaitWatch(const TLockWaitWatch&) = delete;
    TLockWaitWatch& operator=(const TLockWaitWatch&) = delete;

    // Watches one record's statement while it lives; no watch, no effect.
    class TScope {
    public:
        TScope(TLockWaitWatch* watch, const std::string& table, long line);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TLockWaitWatch* Watch_;
    };

private:
    void Look();

    std::function<void(const std::string&)> Notice_;
    const int LockTimeout_;
    std::mutex Mutex_;
    std::condition_variable Stop_;
    bool Stopping_ = false;                            // under Mutex_
    bool Running_ = false;                             // a record's statement runs (under Mutex_)
    bool Told_ = false;                                // its wait was told (under Mutex_)
    std::chrono::steady_clock::time_point Since_;      // under Mutex_
    std::string Table_;                                // under Mutex_
    long Line_ = 0;                                    // under Mutex_
    std::thread Thread_;
};

} // namespace datloader
