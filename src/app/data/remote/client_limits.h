#pragma once

#include <chrono>

#include <QtGlobal>

#include "async/clock.h"

namespace tillora {

// The limits of one exchange. The first three are idle limits; the total one
// ends a call whose server keeps it alive by trickling bytes.
struct ApiClientLimits {
    // Until the connection is up (TLS included) and the request starts going out.
    Clock::Duration connect = std::chrono::seconds(15);
    // Until the whole request has gone out.
    Clock::Duration send = std::chrono::seconds(20);
    // From then on, the longest wait for the next bytes of the reply.
    Clock::Duration receive = std::chrono::seconds(20);
    // The whole call, from start to the last byte of the reply.
    Clock::Duration total = std::chrono::minutes(2);
    // The largest reply body taken; a larger one fails the call.
    qint64 maxReplyBytes = qint64(32) * 1024 * 1024;
};

}  // namespace tillora
