/*
 * Checks when wrong PINs lock an address out, for how long, and when its record is dropped. Both
 * tests create a ManualClock before the lockout and then move time only with advance, so the
 * limits are tested to the second without waiting. The clock is not passed in: the lockout follows
 * it all the same.
 */
#include <gtest/gtest.h>

#include "async/manual_clock.h"
#include "data/call/wrong_pin_lockout.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

const QHostAddress kFlooder(QStringLiteral("192.168.1.50"));
const QHostAddress kPhone(QStringLiteral("192.168.1.20"));

}  // namespace

TEST(WrongPinLockoutTest, LocksAfterAFewWrongPinsForLongerEachTimeUpToTheCap)
{
    ManualClock clock;
    WrongPinLockout lockout;
    for (int i = 0; i < 4; ++i)
        lockout.wrongPin(kFlooder);
    EXPECT_FALSE(lockout.isLockedOut(kFlooder)) << "four wrong PINs are a cashier typing";
    lockout.wrongPin(kFlooder);
    EXPECT_TRUE(lockout.isLockedOut(kFlooder));
    EXPECT_FALSE(lockout.isLockedOut(kPhone)) << "other addresses go on";

    // Each lockout that ran out is followed by one more wrong PIN: 30 s, then
    // doubling, then 15 minutes each.
    const std::chrono::seconds expected[] = {30s, 60s, 120s, 240s, 480s, 900s, 900s};
    // The fifth wrong PIN above started the first lockout. Each round stops one second short, at
    // 29 s the first time, then steps onto the end, where the address is free again, and the wrong
    // PIN that closes the round starts the next lockout. Doubling 480 s would give 960 s, so the
    // cap of 900 s takes over.
    for (const auto lockedFor : expected) {
        clock.advance(lockedFor - 1s);
        EXPECT_TRUE(lockout.isLockedOut(kFlooder)) << lockedFor.count();
        clock.advance(1s);
        EXPECT_FALSE(lockout.isLockedOut(kFlooder)) << lockedFor.count();
        lockout.wrongPin(kFlooder);
    }
    EXPECT_TRUE(lockout.isLockedOut(kFlooder));

    lockout.rightPin(kFlooder);
    EXPECT_FALSE(lockout.isLockedOut(kFlooder)) << "a right PIN forgets the address";
    lockout.wrongPin(kFlooder);
    EXPECT_FALSE(lockout.isLockedOut(kFlooder)) << "and it starts again from its free tries";
}

TEST(WrongPinLockoutTest, RecordsAreForgottenAfterTheirLockoutAndStayBounded)
{
    ManualClock clock;
    WrongPinLockout lockout({.maxRecords = 8});
    for (int i = 0; i < 5; ++i)
        lockout.wrongPin(kFlooder);
    ASSERT_TRUE(lockout.isLockedOut(kFlooder));
    EXPECT_EQ(lockout.records(), 1);
    clock.advance(30s + 15min);
    EXPECT_FALSE(lockout.isLockedOut(kFlooder));
    EXPECT_EQ(lockout.records(), 0) << "forgotten a while after the lockout ran out";
    lockout.wrongPin(kFlooder);
    EXPECT_FALSE(lockout.isLockedOut(kFlooder)) << "a forgotten address has its free tries again";

    // Many addresses, one wrong PIN each: the table never passes its bound,
    // and the locked-out address is not the one pushed out.
    clock.advance(20min);
    for (int i = 0; i < 5; ++i)
        lockout.wrongPin(kFlooder);
    // No time passes in this loop, so the flooder's 30 s lockout is still running while 100
    // newcomers compete for eight records.
    for (int i = 1; i <= 100; ++i) {
        lockout.wrongPin(QHostAddress(QStringLiteral("10.0.0.%1").arg(i)));
        ASSERT_LE(lockout.records(), 8);
    }
    EXPECT_TRUE(lockout.isLockedOut(kFlooder));
    EXPECT_TRUE(lockout.isLockedOut(QHostAddress(QStringLiteral("::ffff:192.168.1.50"))))
        << "the same host seen over IPv6";
}
