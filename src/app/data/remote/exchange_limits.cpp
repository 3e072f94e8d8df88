/*
 * Watches one network reply through its signals and aborts it when a limit is broken. One timer
 * serves the phases connecting, sending and receiving in turn, while a second runs over the whole
 * call. The first limit to break is kept in expired_, which tells such an abort from a failure of
 * the network. The free functions turn limits and Qt's error codes into kinds and texts.
 */
#include "data/remote/exchange_limits.h"

namespace tillora {

using FailureKind = TransportFailure::Kind;

ExchangeLimits::ExchangeLimits(QNetworkReply* reply, const ApiClientLimits& limits, qint64 bodySize)
    : reply_(reply), limits_(limits)
{
    // These lambdas hold a bare this and have no context object, so each connection is kept for
    // the destructor to cut.
    connections_ = {
        QObject::connect(reply, &QNetworkReply::encrypted, [this] { connected(); }),
        // Counts what the socket took; the send limit is the longest pause in it.
        QObject::connect(reply, &QNetworkReply::uploadProgress,
                         [this, bodySize](qint64 sent, qint64) {
                             // Zero bytes sent do not prove the connection is up, so the connect
                             // limit runs on. With a body of 1000 bytes, 400 sent restarts the
                             // send limit and 1000 moves on to receiving.
                             if (sent <= 0)
                                 return;
                             if (sent >= bodySize)
                                 awaitReply();
                             else
                                 sending();
                         }),
        // Emitted once the head is out, before a body is; it ends sending
        // only for requests without one.
        QObject::connect(reply, &QNetworkReply::requestSent,
                         [this, bodySize] {
                             if (bodySize > 0)
                                 connected();
                             else
                                 awaitReply();
                         }),
        QObject::connect(reply, &QNetworkReply::metaDataChanged,
                         [this] {
                             awaitReply();
                             // An announced length over the cap ends the call before the body is
                             // read; a reply that announces none is caught by the count of
                             // received bytes below.
                             const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
                             if (length.isValid())
                                 checkSize(length.toLongLong());
                         }),
        QObject::connect(reply, &QNetworkReply::downloadProgress,
                         [this](qint64 received, qint64) {
                             awaitReply();
                             checkSize(received);
                         }),
    };
    timer_.start(limits_.connect, [this] { expire(); });
    totalTimer_.start(limits_.total, [this] { fail(FailureKind::totalTimeout); });
}

ExchangeLimits::~ExchangeLimits()
{
    // The reply may outlive this object, and a later signal would then call into freed memory.
    for (const auto& connection : connections_)
        QObject::disconnect(connection);
}

void ExchangeLimits::stop()
{
    timer_.stop();
    totalTimer_.stop();
}

void ExchangeLimits::connected()
{
    // Both encrypted and requestSent can lead here; only the first leaves the connecting phase,
    // and a later one must not restart the send limit.
    if (phase_ == Phase::connecting)
        sending();
}

void ExchangeLimits::sending()
{
    // The phase never goes back: upload progress arriving after the reply began would otherwise
    // put the send limit in place of the receive limit.
    if (expired_ || phase_ == Phase::receiving)
        return;
    phase_ = Phase::sending;
    timer_.start(limits_.send, [this] { expire(); });
}

void ExchangeLimits::awaitReply()
{
    if (expired_)
        return;
    phase_ = Phase::receiving;
    timer_.start(limits_.receive, [this] { expire(); });
}

void ExchangeLimits::expire()
{
    // The phases share one timer, so the phase at the moment it fires tells which limit ran out.
    switch (phase_) {
    case Phase::connecting: fail(FailureKind::connectTimeout); break;
    case Phase::sending: fail(FailureKind::sendTimeout); break;
    case Phase::receiving: fail(FailureKind::receiveTimeout); break;
    }
}

void ExchangeLimits::checkSize(qint64 bytes)
{
    // A reply of exactly the cap passes: with the default, 33554432 bytes are taken and one more
    // fails.
    if (bytes > limits_.maxReplyBytes)
        fail(FailureKind::replyTooLarge);
}

void ExchangeLimits::fail(FailureKind kind)
{
    if (expired_)
        return;
    // Set before the abort, which can emit signals at once: awaitReply and sending see it and
    // leave the stopped timer alone, and a second failure cannot overwrite the first.
    expired_ = kind;
    stop();
    if (reply_)
        reply_->abort();
}

QString limitText(FailureKind kind, const ApiClientLimits& limits)
{
    // Takes the count as milliseconds: 15000 gives "15" and 1500 gives "1.5".
    const auto seconds = [](Clock::Duration d) { return QString::number(d.count() / 1000.0); };
    switch (kind) {
    case FailureKind::connectTimeout:
        return QStringLiteral("Connecting to the server took longer than %1 s").arg(seconds(limits.connect));
    case FailureKind::sendTimeout:
        return QStringLiteral("Sending the request took longer than %1 s").arg(seconds(limits.send));
    case FailureKind::totalTimeout:
        return QStringLiteral("The server took longer than %1 s to answer in full").arg(seconds(limits.total));
    case FailureKind::replyTooLarge:
        return QStringLiteral("The server's reply is larger than %1 MiB")
            .arg(QString::number(static_cast<double>(limits.maxReplyBytes) / (1024.0 * 1024.0)));
    // Meant for receiveTimeout, but every kind without a case above gets this text too, so pass
    // only the kind of a limit.
    default:
        return QStringLiteral("The server sent no reply for %1 s").arg(seconds(limits.receive));
    }
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    // Rests on the numeric order of Qt's codes: connection and proxy errors lie below
    // ContentAccessDenied, content and server errors from there on.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

FailureKind failureKind(QNetworkReply::NetworkError error)
{
    // The named codes must be tested before the range: the first three lie inside it and would
    // become connectionError, while ContentReSendError lies above it and would become other.
    // NoError falls in the range as well, so ask only about a failed reply.
    switch (error) {
    case QNetworkReply::OperationCanceledError: return FailureKind::cancelled;
    case QNetworkReply::SslHandshakeFailedError: return FailureKind::badCertificate;
    case QNetworkReply::TimeoutError: return FailureKind::receiveTimeout;
    case QNetworkReply::ContentReSendError: return FailureKind::connectionError;  // the lost reply
    default: break;
    }
    if (error < QNetworkReply::ContentAccessDenied)
        return FailureKind::connectionError;
    return FailureKind::other;
}

QString transportFailureName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::connectTimeout: return QStringLiteral("connectTimeout");
    case FailureKind::sendTimeout: return QStringLiteral("sendTimeout");
    case FailureKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case FailureKind::totalTimeout: return QStringLiteral("totalTimeout");
    case FailureKind::connectionError: return QStringLiteral("connectionError");
    case FailureKind::badCertificate: return QStringLiteral("badCertificate");
    case FailureKind::cancelled: return QStringLiteral("cancelled");
    case FailureKind::replyTooLarge: return QStringLiteral("replyTooLarge");
    case FailureKind::rejectedReply: return QStringLiteral("rejectedReply");
    case FailureKind::other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

}  // namespace tillora
