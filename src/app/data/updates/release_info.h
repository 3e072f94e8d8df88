#pragma once

#include <map>
#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// A release the central API publishes.
struct ReleaseInfo {
    QString version;  // trimmed, never empty
    qint64 buildNumber = 0;  // greater than 0
    std::map<QString, QString> releaseNotes;  // language code -> notes; may be empty

    // "1.0.1+15"
    QString full() const;

    // Nothing unless `value` is an object with a non-blank "version" text and
    // a "build_number" above 0 (an integer, a number cut towards zero, or a
    // text holding a decimal integer). "release_notes" counts only when it is
    // an object; its null entries are skipped.
    static std::optional<ReleaseInfo> tryParse(const Json& value);

    bool operator==(const ReleaseInfo&) const = default;
};

}  // namespace tillora
