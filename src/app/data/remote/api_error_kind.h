#pragma once

#include <QString>

namespace tillora {

// The class of a failed cloud call, so screens tell offline, signed out,
// refused and server failure apart with one test.
enum class ApiErrorKind {
    network,       // no usable reply: time-out, connection, certificate, cancellation
    unauthorized,  // 401 or 419: the sign-in is no longer valid
    server,        // 500 and above
    http,          // any other status outside 200-299, 0 included
};

QString apiErrorKindName(ApiErrorKind kind);

}  // namespace tillora
