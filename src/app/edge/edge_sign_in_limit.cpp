/*
 * Turns a run of refused sign-ins into a wait per device. A caller asks waitFor before each try
 * and reports the outcome through refused or accepted.
 */
#include "edge/edge_sign_in_limit.h"

#include <algorithm>

namespace tillora {

namespace {

constexpr std::chrono::hours kForgetAfter{1};

}  // namespace

std::optional<std::chrono::seconds> EdgeSignInLimit::waitFor(const QString& deviceId, const QDateTime& now)
{
    forgetIdle(now);
    const auto record = records_.constFind(deviceId);
    if (record == records_.constEnd() || !record->until.isValid() || record->until <= now)
        return std::nullopt;
    // Rounded up: "0 s left" would invite a retry that is still refused.
    const qint64 ms = now.msecsTo(record->until);
    return std::chrono::seconds((ms + 999) / 1000);
}

void EdgeSignInLimit::refused(const QString& deviceId, const QDateTime& now)
{
    Record& record = records_[deviceId];
    ++record.refusals;
    // The count outlives the wait itself, so a refusal after a wait has run out leads straight to
    // a longer one.
    if (record.refusals < kFreeRefusals)
        return;
    // The fifth refusal gives 0 doublings and 30 s, the sixth 60 s, the tenth 30 * 32 = 960 s, cut
    // to 900. The limit of 10 keeps the shift in range.
    const int doublings = std::min(record.refusals - kFreeRefusals, 10);
    const auto wait = std::min<std::chrono::seconds>(kFirstWait * (1 << doublings), kLongestWait);
    record.until = now.addSecs(wait.count());
}

void EdgeSignInLimit::accepted(const QString& deviceId)
{
    records_.remove(deviceId);
}

void EdgeSignInLimit::forgetIdle(const QDateTime& now)
{
    records_.removeIf([&](const auto& entry) {
        const Record& record = entry.value();
        return record.until.isValid() && record.until.addSecs(std::chrono::seconds(kForgetAfter).count()) < now;
    });
}

}  // namespace tillora
