#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QDateTime>
#include <qcoro/qcorotask.h>

namespace tillora {

// The one source of "now" and of timers. Tests install a ManualClock and move
// time by hand; everything else reads Clock::current().
class Clock {
public:
    using TimerId = std::uint64_t;
    using Duration = std::chrono::milliseconds;

    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;  // local time (in the machine's zone)
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // `callback` runs after `delay`, and again every `delay` when repeating.
    virtual TimerId startTimer(Duration delay, std::function<void()> callback, bool repeating) = 0;
    virtual void stopTimer(TimerId id) = 0;

    static Clock& current();
    // Installs `clock` (not owned) until reset with nullptr; for tests.
    static void setCurrent(Clock* clock);

    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Ends with the clock: a timer that outlives its clock (a test's, while a
    // request it limited still runs) then has nothing left to stop.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    std::shared_ptr<const void> lifetime_ = std::make_shared<const char>('\0');
};

// A timer on the current clock that stops when it goes out of scope.
class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(Clock::Duration delay, std::function<void()> callback, bool repeating = false);
    void stop();
    bool isActive() const { return active_; }

private:
    Clock* clock_ = nullptr;
    std::weak_ptr<const void> clockLifetime_;
    Clock::TimerId id_ = 0;
    bool active_ = false;
};

// Waits on the current clock.
QCoro::Task<> sleepFor(Clock::Duration delay);

// Real time and Qt timers.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    TimerId startTimer(Duration delay, std::function<void()> callback, bool repeating) override;
    void stopTimer(TimerId id) override;
};

}  // namespace tillora
