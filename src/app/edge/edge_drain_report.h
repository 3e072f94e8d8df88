#pragma once

#include <optional>

#include <QString>

#include "edge/edge_push_result.h"
#include "json/json.h"

namespace tillora {

// What a drain did.
struct EdgeDrainReport {
    bool skipped = false;
    std::optional<QString> reason;  // "already_draining" or "no_edge_credential"
    qint64 confirmed = 0;
    qint64 rejected = 0;
    qint64 blocked = 0;
    qint64 unavailable = 0;
    // Orders no longer queued when their turn came.
    qint64 alreadyHandled = 0;
    bool stoppedEarly = false;

    void record(EdgePushOutcome outcome);
    qint64 attempted() const { return confirmed + rejected + blocked + unavailable; }
    // skipped and reason (when set), attempted and the four counts,
    // already_handled (when above 0), stopped_early (when true).
    Json toJson() const;
    // {key: value, key: value}, for the log.
    QString toText() const;
};

}  // namespace tillora
