#pragma once

#include <optional>

#include <QDateTime>

#include "data/settings_file.h"

namespace tillora {

// The time of the last successful update check, in "tillora_update_check":
// {"at": UTC ISO-8601 with milliseconds and "Z", "for_build": the running
// build}. Only the build that wrote it reads it back, so a new build checks
// at once.
class UpdateCacheStore {
public:
    static constexpr auto kFileName = "tillora_update_check";

    // Replaces the file; a failed write is dropped.
    void record(const QDateTime& time) const;
    // Nothing for a missing, unreadable or malformed file, another build's,
    // or an "at" that does not parse.
    std::optional<QDateTime> lastCheckedAt() const;

private:
    SettingsFile file_{QString::fromLatin1(kFileName)};
};

}  // namespace tillora
