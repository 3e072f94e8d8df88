/*
 * Checks timers and sleepFor() on a clock moved by hand, and once on the system clock. No test
 * hands its ManualClock to a timer: the clock only has to exist when start() or sleepFor() is
 * called. Time then stands still until advance(), which runs whatever falls due before it returns.
 */
#include <memory>

#include <gtest/gtest.h>

#include "async/clock.h"
#include "async/manual_clock.h"
#include "support/run_task.h"

using namespace tillora;
using namespace std::chrono_literals;

TEST(ClockTest, ManualClockFiresTimersInDueOrderAsTimeMoves)
{
    ManualClock clock;
    const QDateTime start = clock.now();
    std::vector<QString> fired;
    Timer late;
    Timer early;
    Timer repeating;
    late.start(45s, [&] { fired.push_back(QStringLiteral("late@%1").arg(start.secsTo(clock.now()))); });
    early.start(30s, [&] { fired.push_back(QStringLiteral("early@%1").arg(start.secsTo(clock.now()))); });
    repeating.start(20s, [&] { fired.push_back(QStringLiteral("tick@%1").arg(start.secsTo(clock.now()))); }, true);

    clock.advance(29s);
    EXPECT_EQ(fired, std::vector<QString>{QStringLiteral("tick@20")});
    // 29 + 31 = 60, so a timer due exactly at the new time fires too. Each label shows the timer's
    // own due time, not 60: the clock stops at every due time on the way.
    clock.advance(31s);
    EXPECT_EQ(fired, (std::vector<QString>{QStringLiteral("tick@20"), QStringLiteral("early@30"),
                                           QStringLiteral("tick@40"), QStringLiteral("late@45"),
                                           QStringLiteral("tick@60")}));
    EXPECT_EQ(start.secsTo(clock.now()), 60);
    EXPECT_FALSE(early.isActive());
    EXPECT_TRUE(repeating.isActive());
}

TEST(ClockTest, StoppedOrDestroyedTimerNeverFires)
{
    ManualClock clock;
    int fired = 0;
    {
        Timer scoped;
        scoped.start(1s, [&] { ++fired; });
    }
    Timer stopped;
    stopped.start(1s, [&] { ++fired; });
    stopped.stop();
    clock.advance(5s);
    EXPECT_EQ(fired, 0);
    // Both timers must be gone from the clock, not merely kept from counting.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(ClockTest, ATimerThatOutlivesItsClockStopsAndStartsAgainOnTheNextOne)
{
    // A request's time limit can outlive the clock of the test that began it.
    Timer outliving;
    int fired = 0;
    {
        auto first = std::make_unique<ManualClock>();
        outliving.start(1s, [&] { ++fired; });
    }
    // The timer was still running when its clock went away, so stop() must manage without that
    // clock.
    outliving.stop();
    EXPECT_FALSE(outliving.isActive());
    ManualClock next;
    outliving.start(1s, [&] { ++fired; });
    next.advance(1s);
    EXPECT_EQ(fired, 1);
}

TEST(ClockTest, SleepForResumesWhenTheClockPassesTheDelay)
{
    ManualClock clock;
    bool woke = false;
    auto sleeper = [](bool& flag) -> QCoro::Task<> {
        co_await sleepFor(15min);
        flag = true;
    };
    auto task = sleeper(woke);
    // One minute short of the delay; the next advance reaches 15 minutes exactly.
    clock.advance(14min);
    EXPECT_FALSE(woke);
    clock.advance(1min);
    EXPECT_TRUE(woke);
}

TEST(ClockTest, SystemClockTimerFiresOnTheEventLoop)
{
    bool fired = false;
    Timer timer;
    timer.start(10ms, [&] { fired = true; });
    EXPECT_TRUE(test::waitUntil([&] { return fired; }));
}
