/*
 * Carries the edge's requests to the cloud and turns each outcome into an answer or a thrown
 * EdgeCloudUnreached. A client's state sits in a shared block that a running send() holds too, so
 * a send can outlive the client that started it. An open reply is listed there for close() to
 * abort, while a ReplyLimits watches it for silence. However the wait ends, send() resumes at one
 * point and sorts out what happened.
 */
#include "edge/edge_cloud_client.h"

#include <stdexcept>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include "async/clock.h"
#include "data/remote/api_client.h"

namespace tillora {

struct EdgeCloudClient::Shared {
    std::optional<QString> baseUrl;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Limits limits;
    QNetworkAccessManager network;
    bool closed = false;
    // Guarded pointers, since a send dropped while it waits deletes its reply without taking it
    // off this list.
    QList<QPointer<QNetworkReply>> open;
};

namespace {

// The connect limit until the request is out, then the receive limit,
// started over by every piece of the reply.
class ReplyLimits {
public:
    ReplyLimits(QNetworkReply* reply, const EdgeCloudClient::Limits& limits) : reply_(reply), limits_(limits)
    {
        // Each of these captures this, so the destructor has to cut them: the reply lives on after
        // the watch.
        connections_ = {
            QObject::connect(reply, &QNetworkReply::requestSent, [this] { receiving(); }),
            QObject::connect(reply, &QNetworkReply::uploadProgress,
                             [this](qint64 sent, qint64 total) {
                                 // 512 of 2048 bytes sent keeps the connect limit running; 2048 of
                                 // 2048 starts the receive limit. A report of 0 of 0 does not
                                 // count.
                                 if (sent > 0 && sent >= total)
                                     receiving();
                             }),
            QObject::connect(reply, &QNetworkReply::metaDataChanged, [this] { receiving(); }),
            QObject::connect(reply, &QNetworkReply::downloadProgress, [this](qint64, qint64) { receiving(); }),
        };
        timer_.start(limits_.connect, [this] { expire(QStringLiteral("connectionTimeout")); });
    }
    ~ReplyLimits()
    {
        for (const auto& connection : connections_)
            QObject::disconnect(connection);
    }
    ReplyLimits(const ReplyLimits&) = delete;
    ReplyLimits& operator=(const ReplyLimits&) = delete;

    const std::optional<QString>& expired() const { return expired_; }
    void stop() { timer_.stop(); }

private:
    void receiving()
    {
        // Starting over makes this a limit on silence, not on the whole reply: at 30 seconds,
        // pieces 25 seconds apart may go on for minutes. After an expiry, signals raised by the
        // abort must not set the timer going again.
        if (!expired_)
            timer_.start(limits_.receive, [this] { expire(QStringLiteral("receiveTimeout")); });
    }
    void expire(QString kind)
    {
        if (expired_)
            return;
        // Set before abort(), which finishes the reply and may resume send() and end this object:
        // the kind must be readable by then, and no member may be touched after the abort.
        expired_ = std::move(kind);
        timer_.stop();
        if (reply_)
            reply_->abort();
    }

    QPointer<QNetworkReply> reply_;
    EdgeCloudClient::Limits limits_;
    Timer timer_;
    std::optional<QString> expired_;
    QList<QMetaObject::Connection> connections_;
};

bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers connection and proxy errors below ContentAccessDenied and those derived from an
    // HTTP status from there on, so a 404 is no transport error but a refused connection is.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

}  // namespace

EdgeCloudUnreached::EdgeCloudUnreached(QString kind, const QString& detail)
    : std::runtime_error((kind + QStringLiteral(": ") + detail).toStdString()), kind_(std::move(kind))
{
}

EdgeCloudClient::EdgeCloudClient(std::optional<QString> baseUrl, QList<std::pair<QByteArray, QByteArray>> headers,
                                 Limits limits)
    : shared_(std::make_shared<Shared>())
{
    shared_->baseUrl = std::move(baseUrl);
    shared_->headers = std::move(headers);
    shared_->limits = limits;
}

EdgeCloudClient::~EdgeCloudClient()
{
    close();
}

void EdgeCloudClient::close()
{
    // The flag goes first and the list is copied: an abort can resume a send() at once, which
    // changes the shared list, and a new call by its caller must already be refused.
    shared_->closed = true;
    const auto open = shared_->open;
    for (const QPointer<QNetworkReply>& reply : open) {
        if (reply)
            reply->abort();
    }
}

QCoro::Task<EdgeCloudAnswer> EdgeCloudClient::send(QByteArray method, QString path, std::optional<Json> body,
                                                   QList<std::pair<QByteArray, QByteArray>> extraHeaders)
{
    const std::shared_ptr<Shared> shared = shared_;
    if (!shared->baseUrl)
        throw EdgeCloudUnreached(QStringLiteral("connectionError"),
                                 QStringLiteral("the cloud address may not carry the edge's credentials"));
    if (shared->closed)
        throw EdgeCloudUnreached(QStringLiteral("unknown"), QStringLiteral("the client was closed"));
    const QUrl url = QUrl::fromEncoded((*shared->baseUrl + path).toUtf8(), QUrl::StrictMode);
    // Qt decodes "%2E" and folds dot segments before sending, so a "." or
    // ".." from data would post to another resource: such a path is refused.
    for (const QString& segment : url.path(QUrl::FullyEncoded).split(u'/')) {
        if (segment == u"." || segment == u"..")
            throw std::invalid_argument("edge: cloud path with a dot segment: " + url.path().toStdString());
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : shared->headers)
        request.setRawHeader(name, value);
    // Setting a header again replaces it, so an extra header wins over the client's own of the
    // same name.
    for (const auto& [name, value] : extraHeaders)
        request.setRawHeader(name, value);
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* raw = nullptr;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        raw = shared->network.sendCustomRequest(request, method, encodeJsonBody(*body));
    } else {
        raw = shared->network.sendCustomRequest(request, method);
    }
    // Deletion is deferred because the coroutine may be resumed from within one of the reply's own
    // signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    shared->open.append(QPointer<QNetworkReply>(raw));
    std::optional<QString> expired;
    {
        ReplyLimits watch(reply.get(), shared->limits);
        co_await reply.get();
        watch.stop();
        expired = watch.expired();
    }
    shared->open.removeAll(QPointer<QNetworkReply>(raw));

    // Comes before the look at the reply's error, which after an abort only says "cancelled" and
    // not which limit passed.
    if (expired)
        throw EdgeCloudUnreached(*expired, QStringLiteral("a time limit passed"));
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Having a status is not enough: a connection that breaks in the middle of a 200's body has
    // one, yet counts as unreached.
    if (!status.isValid() || isTransportError(error)) {
        const bool unknown = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::UnknownNetworkError;
        throw EdgeCloudUnreached(unknown ? QStringLiteral("unknown") : QStringLiteral("connectionError"),
                                 reply->errorString());
    }
    EdgeCloudAnswer answer;
    answer.status = status.toInt();
    if (auto parsed = parseJson(reply->readAll()); parsed && parsed->is_object())
        answer.data = std::move(*parsed);
    if (const Json& message = jsonMember(answer.data, "message"); message.is_string())
        answer.message = fromUtf8(message.get<std::string>());
    co_return answer;
}

}  // namespace tillora
