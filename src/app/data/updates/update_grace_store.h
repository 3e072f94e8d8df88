#pragma once

#include <optional>

#include <QDateTime>

#include "data/settings_file.h"

namespace tillora {

// The start of a mandatory update's grace period, in "tillora_update_grace":
// {"started_at": UTC ISO-8601 with milliseconds and "Z", "for_build": the
// running build}. Another build's file is deleted when read.
class UpdateGraceStore {
public:
    static constexpr auto kFileName = "tillora_update_grace";

    // The stored start in UTC, or nothing (missing, malformed, unparseable,
    // or another build's file, which goes).
    std::optional<QDateTime> loadStart() const;
    // The stored start; without one, stores `now` as the start and gives it.
    QDateTime markSeen(const QDateTime& now) const;
    void clear() const;

private:
    SettingsFile file_{QString::fromLatin1(kFileName)};
};

}  // namespace tillora
