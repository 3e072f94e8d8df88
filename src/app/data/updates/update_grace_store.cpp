/*
 * Keeps one grace start per build across restarts. markSeen writes only when loadStart finds none,
 * so repeated calls do not move the start and lengthen the period.
 */
#include "data/updates/update_grace_store.h"

#include "data/updates/update_files.h"

namespace tillora {

std::optional<QDateTime> UpdateGraceStore::loadStart() const
{
    const auto json = file_.readJson();
    if (!json || !json->is_object())
        return std::nullopt;
    // A new build must not inherit the old one's start, or its own grace period would begin partly
    // used up.
    if (!isOfRunningBuild(*json)) {
        clear();
        return std::nullopt;
    }
    return stampedTime(*json, "started_at");
}

QDateTime UpdateGraceStore::markSeen(const QDateTime& now) const
{
    if (const auto start = loadStart())
        return *start;
    // A failed write leaves this evaluation's start in force all the same.
    (void)file_.writeJson(buildStampedTime("started_at", now));
    return now.toUTC();
}

void UpdateGraceStore::clear() const
{
    (void)file_.remove();
}

}  // namespace tillora
