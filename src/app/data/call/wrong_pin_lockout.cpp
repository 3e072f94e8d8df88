/*
 * Counts wrong PINs in a row for each source address and turns the count into a growing lockout.
 * The caller asks isLockedOut() before comparing a PIN, then reports the outcome through
 * wrongPin() or rightPin(). All three find the record by keyOf(), and the first two also drive the
 * sweep of expired records.
 */
#include "data/call/wrong_pin_lockout.h"

#include <algorithm>

#include "async/clock.h"

namespace tillora {

namespace {

qint64 nowMs()
{
    return Clock::current().nowMs();
}

}  // namespace

WrongPinLockout::WrongPinLockout() : WrongPinLockout(Limits{}) {}

WrongPinLockout::WrongPinLockout(Limits limits) : limits_(limits) {}

QString WrongPinLockout::keyOf(const QHostAddress& source)
{
    // An IPv4 peer seen through an IPv6 socket is the same host.
    bool isIpv4 = false;
    const quint32 ipv4 = source.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : source.toString();
}

bool WrongPinLockout::isLockedOut(const QHostAddress& source)
{
    const qint64 now = nowMs();
    forgetOld(now);
    const auto found = records_.find(keyOf(source));
    // The end is exclusive: at lockedUntilMs itself the address may try again.
    return found != records_.end() && now < found->second.lockedUntilMs;
}

void WrongPinLockout::wrongPin(const QHostAddress& source)
{
    const qint64 now = nowMs();
    forgetOld(now);
    const QString key = keyOf(source);
    // Only a new address needs room; a known one reuses its record, so nobody else's is dropped
    // for it.
    if (!records_.contains(key) && int(records_.size()) >= limits_.maxRecords)
        makeRoom();
    Record& record = records_[key];
    // The sweep may have been skipped within the last second, so an expired record is reset here
    // instead of carrying its old count on. Zero marks a record just made.
    if (record.forgetAtMs != 0 && record.forgetAtMs <= now)
        record = Record{};
    ++record.wrongInARow;
    if (record.wrongInARow >= limits_.freeTries) {
        // With the default limits the 5th wrong PIN locks for 30 s, the 6th for 60 s, and the 10th
        // would reach 960 s but is cut to 900 s. Holding the doublings at 30 keeps the shift from
        // overflowing as the count grows.
        const int doublings = std::min(record.wrongInARow - limits_.freeTries, 30);
        const qint64 lockout = std::min<qint64>(limits_.firstLockout.count() << doublings,
                                                limits_.longestLockout.count());
        record.lockedUntilMs = now + lockout;
    }
    // Memory runs from the end of the lockout, so a record doesn't expire while it still locks.
    record.forgetAtMs = std::max(now, record.lockedUntilMs) + limits_.memory.count();
}

void WrongPinLockout::rightPin(const QHostAddress& source)
{
    records_.erase(keyOf(source));
}

void WrongPinLockout::forgetOld(qint64 nowMs)
{
    // A sweep at most once a second of clock time keeps a flood cheap.
    if (nowMs - lastSweepMs_ < 1000 && nowMs >= lastSweepMs_)
        return;
    // A clock set back also gets here, so sweeping doesn't stall until the old time is reached
    // again.
    lastSweepMs_ = nowMs;
    std::erase_if(records_, [nowMs](const auto& entry) { return entry.second.forgetAtMs <= nowMs; });
}

void WrongPinLockout::makeRoom()
{
    const auto nearest = std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
        return a.second.forgetAtMs < b.second.forgetAtMs;
    });
    if (nearest != records_.end())
        records_.erase(nearest);
}

}  // namespace tillora
