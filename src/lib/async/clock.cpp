/*
 * Timer and sleepFor() go through Clock::current(), which is the installed clock or, without one,
 * a process-wide SystemClock. The system clock keeps its running QTimers in a map by id. An entry
 * leaves the map when its one-shot timer fires or when it is stopped, so stopping an id that has
 * already fired does nothing.
 */
#include "async/clock.h"

#include <coroutine>
#include <memory>
#include <unordered_map>

#include <QTimer>

#include "time/local_time_zone.h"

namespace tillora {

namespace {

Clock* installed = nullptr;

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

}  // namespace

Clock& Clock::current()
{
    return installed ? *installed : systemClock();
}

void Clock::setCurrent(Clock* clock)
{
    installed = clock;
}

Timer::~Timer()
{
    stop();
}

void Timer::start(Clock::Duration delay, std::function<void()> callback, bool repeating)
{
    // One Timer tracks one id, so a restart first cancels the run before it, whose id would
    // otherwise be lost.
    stop();
    // Remembered so that stop() reaches the clock that issued the id, even if another has been
    // installed since.
    clock_ = &Clock::current();
    clockLifetime_ = clock_->lifetime();
    active_ = true;
    id_ = clock_->startTimer(
        delay,
        [this, callback = std::move(callback), repeating] {
            // Cleared before the callback, which may call start() again or destroy this Timer;
            // clearing it afterwards would undo the restart or write to a dead object.
            if (!repeating)
                active_ = false;
            callback();
        },
        repeating);
}

void Timer::stop()
{
    if (active_ && clock_ && !clockLifetime_.expired())
        clock_->stopTimer(id_);
    active_ = false;
}

QCoro::Task<> sleepFor(Clock::Duration delay)
{
    struct Sleep {
        Clock::Duration delay;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            // The id is not kept, so a sleep cannot be cancelled: it ends when the clock in use at
            // its start fires.
            Clock::current().startTimer(delay, [handle] { handle.resume(); }, false);
        }
        void await_resume() const {}
    };
    Sleep sleep{delay};
    co_await sleep;
}

QDateTime SystemClock::now() const
{
    // In the machine's zone, looked up once: a Qt local time asks the system
    // for the zone again whenever its offset is read (each write of it to the
    // database), which cost more than the write itself.
    return QDateTime::currentDateTimeUtc().toTimeZone(localTimeZone());
}

namespace {
std::unordered_map<Clock::TimerId, std::unique_ptr<QTimer>>& qtTimers()
{
    static std::unordered_map<Clock::TimerId, std::unique_ptr<QTimer>> timers;
    return timers;
}
Clock::TimerId nextSystemTimerId = 0;
}  // namespace

Clock::TimerId SystemClock::startTimer(Duration delay, std::function<void()> callback, bool repeating)
{
    // Ids start at 1, so the 0 of a Timer never started matches no entry.
    const auto id = ++nextSystemTimerId;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(!repeating);
    timer->setInterval(delay);
    QObject::connect(timer.get(), &QTimer::timeout, [id, repeating, callback = std::move(callback)] {
        if (!repeating) {
            // Drop the timer before the callback so the callback may start another.
            auto found = qtTimers().find(id);
            if (found != qtTimers().end()) {
                // This runs inside the timer's own timeout signal, so the object must outlive the
                // call; deleteLater() frees it from the event loop.
                found->second.release()->deleteLater();
                qtTimers().erase(found);
            }
        }
        callback();
    });
    timer->start();
    qtTimers().emplace(id, std::move(timer));
    return id;
}

void SystemClock::stopTimer(TimerId id)
{
    auto found = qtTimers().find(id);
    if (found == qtTimers().end())
        return;
    found->second->stop();
    // A repeating timer may be stopped from its own callback, so its deletion waits here too.
    found->second.release()->deleteLater();
    qtTimers().erase(found);
}

}  // namespace tillora
