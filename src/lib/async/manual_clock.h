#pragma once

#include <map>
#include <utility>

#include "async/clock.h"

namespace tillora {

// A clock that stands still until told to move; timers fire in due order as
// time passes. Installs itself as the current clock while it lives.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    ~ManualClock() override;

    QDateTime now() const override { return now_; }
    TimerId startTimer(Duration delay, std::function<void()> callback, bool repeating) override;
    void stopTimer(TimerId id) override;

    // Moves time forward, firing every timer that falls due on the way.
    void advance(Duration by);
    void setNow(QDateTime now) { now_ = std::move(now); }
    std::size_t pendingTimers() const { return timers_.size(); }
    // Whether a timer falls due exactly `delay` from now: a test waits for a
    // limit to be armed before moving past it.
    bool hasTimerDueIn(Duration delay) const;

private:
    struct Entry {
        QDateTime due;
        Duration interval;
        std::function<void()> callback;
        bool repeating;
    };

    QDateTime now_;
    std::map<TimerId, Entry> timers_;
    TimerId nextId_ = 0;
};

}  // namespace tillora
