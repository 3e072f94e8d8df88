/*
 * Simulates time with a map of timers that advance() fires synchronously, setting the clock to
 * each due time before running its callback.
 */
#include "async/manual_clock.h"

namespace tillora {

ManualClock::ManualClock(QDateTime start) : now_(std::move(start))
{
    Clock::setCurrent(this);
}

ManualClock::~ManualClock()
{
    // A clock installed after this one stays in place.
    if (&Clock::current() == this)
        Clock::setCurrent(nullptr);
}

Clock::TimerId ManualClock::startTimer(Duration delay, std::function<void()> callback, bool repeating)
{
    const auto id = ++nextId_;
    timers_.emplace(id, Entry{now_.addMSecs(delay.count()), delay, std::move(callback), repeating});
    return id;
}

void ManualClock::stopTimer(TimerId id)
{
    timers_.erase(id);
}

bool ManualClock::hasTimerDueIn(Duration delay) const
{
    const QDateTime due = now_.addMSecs(delay.count());
    for (const auto& [id, entry] : timers_) {
        if (entry.due == due)
            return true;
    }
    return false;
}

void ManualClock::advance(Duration by)
{
    const QDateTime target = now_.addMSecs(by.count());
    // The search starts over after each callback, since that may start or stop timers. With a
    // repeating 10 s timer, advancing 25 s fires at 10 and 20 and ends at 25.
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            // The strict comparison keeps the lowest id among equal due times, so those fire in
            // the order they were started.
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == timers_.end())
            break;
        now_ = next->second.due;
        auto callback = next->second.callback;
        // At least 1 ms is added, or a repeating timer with no interval would stay due and the
        // loop would never end.
        if (next->second.repeating)
            next->second.due = now_.addMSecs(std::max<qint64>(1, next->second.interval.count()));
        else
            timers_.erase(next);
        callback();
    }
    now_ = target;
}

}  // namespace tillora
