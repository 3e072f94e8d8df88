#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <QString>

#include "json/json.h"
#include "data/remote/api_error_kind.h"

namespace tillora {

// How the HTTP layer failed, before it becomes an ApiException.
struct TransportFailure {
    enum class Kind {
        connectTimeout,
        sendTimeout,
        receiveTimeout,
        totalTimeout,
        connectionError,
        badCertificate,
        cancelled,
        replyTooLarge,
        rejectedReply,  // a reply the HTTP layer refused; the client accepts every status
        other,
    };
    Kind kind = Kind::other;
    QString description;  // the layer's own text; may be empty
    int replyStatus = 0;  // rejectedReply only
    Json replyBody;       // rejectedReply only
};

// The one error of every ApiClient call.
class ApiException : public std::runtime_error {
public:
    ApiException(ApiErrorKind kind, QString message, std::optional<int> statusCode = std::nullopt,
                 std::optional<Json> body = std::nullopt);

    ApiErrorKind kind() const { return kind_; }
    const QString& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }
    // The decoded reply body (object, list, text or null); absent for network.
    const std::optional<Json>& body() const { return body_; }

    // "ApiException(http, 404): HTTP 404"
    QString toString() const;

    // The error for a reply whose status is outside 200-299.
    static ApiException fromStatus(int status, const Json& body);
    static ApiException fromTransport(const TransportFailure& failure);

private:
    ApiErrorKind kind_;
    QString message_;
    std::optional<int> statusCode_;
    std::optional<Json> body_;
};

}  // namespace tillora
