#pragma once

#include <optional>

#include <QList>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include "async/clock.h"
#include "data/remote/api_exception.h"
#include "data/remote/client_limits.h"

namespace tillora {


// Keeps the limits of one exchange on the current clock and aborts the reply
// when one runs out or the reply grows past its cap. Shared by the clients
// that talk to our servers over Qt's network access (the restaurant API and
// the update check).
class ExchangeLimits {
public:
    using FailureKind = TransportFailure::Kind;

    // `bodySize`: the bytes of the request body, 0 for none. (Qt's own total
    // in uploadProgress is only what it has read so far for a streamed body.)
    ExchangeLimits(QNetworkReply* reply, const ApiClientLimits& limits, qint64 bodySize);
    ~ExchangeLimits();
    ExchangeLimits(const ExchangeLimits&) = delete;
    ExchangeLimits& operator=(const ExchangeLimits&) = delete;

    std::optional<FailureKind> expired() const { return expired_; }
    void stop();

private:
    enum class Phase { connecting, sending, receiving };

    void connected();
    void sending();
    // The request is out, or reply bytes came: the receive limit starts over.
    void awaitReply();
    void expire();
    void checkSize(qint64 bytes);
    void fail(FailureKind kind);

    QPointer<QNetworkReply> reply_;
    ApiClientLimits limits_;
    Timer timer_;
    Timer totalTimer_;
    Phase phase_ = Phase::connecting;
    std::optional<FailureKind> expired_;
    QList<QMetaObject::Connection> connections_;
};

// The text of a limit that ended the call.
QString limitText(TransportFailure::Kind kind, const ApiClientLimits& limits);

// Errors of the connection itself, as opposed to a reply with a status.
bool isTransportError(QNetworkReply::NetworkError error);
TransportFailure::Kind failureKind(QNetworkReply::NetworkError error);
// The kind's name as written in the code ("connectTimeout", "connectionError", ...), for logs.
QString transportFailureName(TransportFailure::Kind kind);

}  // namespace tillora
