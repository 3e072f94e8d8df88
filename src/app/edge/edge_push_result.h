#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

enum class EdgePushOutcome { confirmed, rejected, blocked, unavailable };

// How one push of an order ended, with what the cloud said.
struct EdgePushResult {
    EdgePushOutcome outcome = EdgePushOutcome::unavailable;
    std::optional<qint64> cloudOrderId;
    std::optional<QString> referenceNo;
    std::optional<Json> total;
    std::optional<int> status;
    std::optional<QString> message;
};

}  // namespace tillora
