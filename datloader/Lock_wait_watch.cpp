/*
 * A polling thread and the scopes that bracket statements share one record of the running
 * statement, guarded by one mutex. That record holds a single statement, so scopes must not
 * overlap, and each must end before its watch is destroyed.
 */
#include "Lock_wait_watch.h"

namespace datloader {

namespace {

// How often the watch looks at the running statement, and how long a
// statement runs before it is told of.
constexpr std::chrono::milliseconds LookInterval{200};
constexpr std::chrono::seconds NoticeAfter{1};

} // namespace

// Thread_ is declared last, so Look() starts only after the members it reads are built.
TLockWaitWatch::TLockWaitWatch(std::function<void(const std::string&)> notice, int lockTimeout)
    : Notice_(std::move(notice)), LockTimeout_(lockTimeout), Thread_([this] { Look(); })
{
}

TLockWaitWatch::~TLockWaitWatch()
{
    {
        const std::lock_guard lock(Mutex_);
        // Set under the mutex, so the thread cannot miss it between testing Stopping_ and going to
        // sleep.
        Stopping_ = true;
    }
    Stop_.notify_one();
    Thread_.join();
}

TLockWaitWatch::TScope::TScope(TLockWaitWatch* watch, const std::string& table, long line) : Watch_(watch)
{
    if (!Watch_)
        return;
    const std::lock_guard lock(Watch_->Mutex_);
    Watch_->Running_ = true;
    Watch_->Told_ = false;
    Watch_->Since_ = std::chrono::steady_clock::now();
    Watch_->Table_ = table;
    Watch_->Line_ = line;
}

TLockWaitWatch::TScope::~TScope()
{
    if (!Watch_)
        return;
    const std::lock_guard lock(Watch_->Mutex_);
    Watch_->Running_ = false;
}

void TLockWaitWatch::Look()
{
    std::unique_lock lock(Mutex_);
    while (!Stop_.wait_for(lock, LookInterval, [this] { return Stopping_; })) {
        // With a look every 200 ms, a wait is told after roughly 1 to 1.2 seconds.
        if (!Running_ || Told_ || std::chrono::steady_clock::now() - Since_ < NoticeAfter)
            continue;
        Told_ = true;
        const std::string text = Table_ + ", line " + std::to_string(Line_) +
                                 " has waited for over a second, most likely for a row that another transaction "
                                 "holds; a record waits " + std::to_string(LockTimeout_) + " seconds at most";
        // Unlocked so that a slow notice does not hold up a scope's start or end; the text was
        // copied beforehand.
        lock.unlock();
        Notice_(text);
        lock.lock();
    }
}

} // namespace datloader
