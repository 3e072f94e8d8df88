/*
 * Wraps the stamped object from update_files: record overwrites it, and lastCheckedAt checks the
 * build stamp before it parses the time.
 */
#include "data/updates/update_cache_store.h"

#include "data/updates/update_files.h"

namespace tillora {

void UpdateCacheStore::record(const QDateTime& time) const
{
    (void)file_.writeJson(buildStampedTime("at", time));
}

std::optional<QDateTime> UpdateCacheStore::lastCheckedAt() const
{
    const auto json = file_.readJson();
    if (!json || !json->is_object() || !isOfRunningBuild(*json))
        return std::nullopt;
    return stampedTime(*json, "at");
}

}  // namespace tillora
