#include "data/remote/api_client.h"

#include <stdexcept>

#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include "data/remote/single_send_body.h"
#include "files/background_read.h"
#include "http/url_path.h"

namespace tillora {

struct ApiClient::Shared {
    QString baseUrl;
    // Why the base URL is refused; empty when it may be used.
    QString refusal;
    QByteArray language;
    std::optional<QByteArray> tenant;
    TokenReader tokenReader;
    ApiClientLimits limits;
    QNetworkAccessManager network;
};

namespace {

using FailureKind = TransportFailure::Kind;

// Keeps the limits of one exchange on the current clock and aborts the reply
// when one runs out or the reply grows past its cap.
class ExchangeLimits {
public:
    // `bodySize`: the bytes of the request body, 0 for none. (Qt's own total
    // in uploadProgress is only what it has read so far for a streamed body.)
    ExchangeLimits(QNetworkReply* reply, const ApiClientLimits& limits, qint64 bodySize)
        : reply_(reply), limits_(limits)
    {
        connections_ = {
            QObject::connect(reply, &QNetworkReply::encrypted, [this] { connected(); }),
            // Counts what the socket took; the send limit is the longest pause in it.
            QObject::connect(reply, &QNetworkReply::uploadProgress,
                             [this, bodySize](qint64 sent, qint64) {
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
    ~ExchangeLimits()
    {
        for (const auto& connection : connections_)
            QObject::disconnect(connection);
    }
    ExchangeLimits(const ExchangeLimits&) = delete;
    ExchangeLimits& operator=(const ExchangeLimits&) = delete;

    std::optional<FailureKind> expired() const { return expired_; }
    void stop()
    {
        timer_.stop();
        totalTimer_.stop();
    }

private:
    enum class Phase { connecting, sending, receiving };

    void connected()
    {
        if (phase_ == Phase::connecting)
            sending();
    }
    void sending()
    {
        if (expired_ || phase_ == Phase::receiving)
            return;
        phase_ = Phase::sending;
        timer_.start(limits_.send, [this] { expire(); });
    }
    // The request is out, or reply bytes came: the receive limit starts over.
    void awaitReply()
    {
        if (expired_)
            return;
        phase_ = Phase::receiving;
        timer_.start(limits_.receive, [this] { expire(); });
    }
    void expire()
    {
        switch (phase_) {
        case Phase::connecting: fail(FailureKind::connectTimeout); break;
        case Phase::sending: fail(FailureKind::sendTimeout); break;
        case Phase::receiving: fail(FailureKind::receiveTimeout); break;
        }
    }
    void checkSize(qint64 bytes)
    {
        if (bytes > limits_.maxReplyBytes)
            fail(FailureKind::replyTooLarge);
    }
    void fail(FailureKind kind)
    {
        if (expired_)
            return;
        expired_ = kind;
        stop();
        if (reply_)
            reply_->abort();
    }

    QPointer<QNetworkReply> reply_;
    ApiClientLimits limits_;
    Timer timer_;
    Timer totalTimer_;
    Phase phase_ = Phase::connecting;
    std::optional<FailureKind> expired_;
    QList<QMetaObject::Connection> connections_;
};

// The text of a limit that ended the call.
QString limitText(FailureKind kind, const ApiClientLimits& limits)
{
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
    default:
        return QStringLiteral("The server sent no reply for %1 s").arg(seconds(limits.receive));
    }
}

// Errors of the connection itself, as opposed to a reply with a status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

FailureKind failureKind(QNetworkReply::NetworkError error)
{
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

// JSON when the reply says so (or says nothing and parses); text otherwise;
// null for an empty body.
ApiReply decodeReplyBody(const QByteArray& bytes, const QString& contentType)
{
    if (bytes.isEmpty())
        return {nullptr, ApiReply::Form::empty};
    const bool saysJson = contentType.contains(QStringLiteral("json"), Qt::CaseInsensitive);
    if (saysJson || contentType.isEmpty()) {
        if (auto parsed = parseJson(bytes))
            return {std::move(*parsed), ApiReply::Form::json};
    }
    return {toUtf8(QString::fromUtf8(bytes)), ApiReply::Form::text};
}

QUrl requestUrl(const QString& base, const QString& path, const Json& query)
{
    QString text = base + path;
    const QByteArray encoded = encodeQueryString(query);
    if (!encoded.isEmpty())
        text += (path.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(encoded);
    return QUrl::fromEncoded(text.toUtf8(), QUrl::TolerantMode);
}

struct Outgoing {
    QByteArray method;
    QUrl url;
    std::optional<QByteArray> body;
    QByteArray contentType;
    // The request carries a key of its own (or changes nothing), so a second
    // copy of it does no harm.
    bool mayResend = false;
};

bool changesNothing(const QByteArray& method)
{
    return method == "GET" || method == "HEAD";
}

// A request to "/" + path with a JSON body, if any.
Outgoing jsonRequest(const QString& base, QByteArray method, const QString& path, const std::optional<Json>& body,
                     const Json& query)
{
    Outgoing outgoing;
    outgoing.method = std::move(method);
    outgoing.url = requestUrl(base, u'/' + path, query);
    if (body) {
        outgoing.body = encodeJsonBody(*body);
        outgoing.contentType = "application/json";
    }
    return outgoing;
}

QByteArray dispositionName(const QString& name)
{
    // As browsers write it: quotes and line ends percent-encoded.
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

// One form part "file" holding the bytes under the file's own name.
QByteArray multipartFile(const QByteArray& boundary, const QString& fileName, const QByteArray& bytes)
{
    QByteArray body;
    body.reserve(bytes.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + dispositionName(fileName) + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QByteArray newBoundary()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return "tillora-" + QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// Why the reply failed, in the till's words where Qt's would mislead.
QString transportText(QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("The connection closed before the reply came; the request was not sent again, "
                              "so it may or may not have been applied");
    return reply.errorString();
}

// The HTTP layer decodes "%2E" and folds dot segments, so a "." or ".."
// that came from data would name another resource: such a path is refused.
void refuseDotSegments(const QUrl& url)
{
    for (const QString& segment : url.path().split(u'/')) {
        if (segment == u"." || segment == u"..")
            throw std::invalid_argument("request path with a dot segment: " + url.path().toStdString());
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request and its reply, redirects not followed.
struct Received {
    int status = 0;
    QByteArray body;
    QString contentType;
    std::optional<QUrl> location;  // where a redirect points, resolved
};

QCoro::Task<Received> sendOnce(std::shared_ptr<ApiClient::Shared> shared, Outgoing outgoing, ApiClientLimits limits)
{
    QNetworkRequest request(outgoing.url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Tillora-Client", ApiClient::kClientKind);
    request.setRawHeader("X-Tillora-Locale", shared->language);
    if (shared->tenant)
        request.setRawHeader("X-Tenant", *shared->tenant);
    // Read now, for this request: signing in or out applies to the next call.
    if (shared->tokenReader) {
        const std::optional<QString> token = shared->tokenReader();
        if (token && !token->isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    request.setTransferTimeout(0);
    // Redirects are followed by exchange(), one request each: Qt's own
    // following sent the first request a second time now and then (a POST
    // included) and ran the two replies' bodies together.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (outgoing.body)
        request.setRawHeader("Content-Type", outgoing.contentType);

    QNetworkReply* raw = nullptr;
    if (outgoing.mayResend || changesNothing(outgoing.method)) {
        raw = outgoing.body ? shared->network.sendCustomRequest(request, outgoing.method, *outgoing.body)
                            : shared->network.sendCustomRequest(request, outgoing.method);
    } else {
        // Streamed from a body that cannot be rewound, so Qt cannot send it
        // a second time by itself (see SingleSendBody).
        auto* body = new SingleSendBody(outgoing.body.value_or(QByteArray()));
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        raw = shared->network.sendCustomRequest(request, outgoing.method, body);
        body->setParent(raw);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    std::optional<FailureKind> expired;
    {
        ExchangeLimits watch(reply.get(), limits, outgoing.body ? outgoing.body->size() : 0);
        co_await reply.get();
        watch.stop();
        expired = watch.expired();
    }

    if (expired)
        throw ApiException::fromTransport({*expired, limitText(*expired, shared->limits)});
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // On a 307 or 308 Qt rewinds the body whatever the policy, and a single-
    // send body refuses: that is a redirect answered, not a reply lost.
    const bool refusedRewind = error == QNetworkReply::ContentReSendError &&
                               !(statusAttribute.isValid() && isRedirect(statusAttribute.toInt()));
    if ((isTransportError(error) && error != QNetworkReply::ContentReSendError) || refusedRewind ||
        (!statusAttribute.isValid() && error != QNetworkReply::NoError))
        throw ApiException::fromTransport({failureKind(error), transportText(*reply)});

    Received received;
    received.status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    received.body = reply->readAll();
    received.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QByteArray location = reply->rawHeader("Location");
    if (!location.isEmpty())
        received.location = outgoing.url.resolved(QUrl::fromEncoded(location));
    co_return received;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& url) { return url.port(url.scheme().toLower() == u"https" ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

constexpr int kMaxRedirects = 5;

QCoro::Task<ApiReply> exchange(std::shared_ptr<ApiClient::Shared> shared, Outgoing outgoing)
{
    if (!shared->refusal.isEmpty())
        throw ApiException::fromTransport({FailureKind::other, shared->refusal});
    refuseDotSegments(outgoing.url);
    // The total limit counts for the whole call, redirects included.
    const qint64 deadline = Clock::current().nowMs() + shared->limits.total.count();
    for (int redirects = 0;; ++redirects) {
        ApiClientLimits limits = shared->limits;
        limits.total = Clock::Duration(std::max<qint64>(0, deadline - Clock::current().nowMs()));
        const Received received = co_await sendOnce(shared, outgoing, limits);
        if (isRedirect(received.status) && received.location) {
            // Only within the origin: the headers, the token among them, go along.
            if (!sameOrigin(*received.location, outgoing.url)) {
                throw ApiException::fromTransport(
                    {FailureKind::other,
                     QStringLiteral("The server sent the request on to another address (%1); it was not followed")
                         .arg(received.location->toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                                 QUrl::RemoveQuery | QUrl::RemoveFragment))});
            }
            if (redirects == kMaxRedirects) {
                throw ApiException::fromTransport(
                    {FailureKind::other,
                     QStringLiteral("The server sent the request on more than %1 times").arg(kMaxRedirects)});
            }
            // 303, and 301 or 302 after anything but a read, go on as a GET
            // without the body, as browsers and Qt do; 307 and 308 keep both.
            if (received.status == 303 ||
                ((received.status == 301 || received.status == 302) && !changesNothing(outgoing.method))) {
                outgoing.method = "GET";
                outgoing.body.reset();
            }
            outgoing.url = *received.location;
            refuseDotSegments(outgoing.url);
            continue;
        }
        ApiReply decoded = decodeReplyBody(received.body, received.contentType);
        if (received.status < 200 || received.status > 299)
            throw ApiException::fromStatus(received.status, std::move(decoded.body));
        co_return decoded;
    }
}

QCoro::Task<Json> uploadFile(std::shared_ptr<ApiClient::Shared> shared, QString filePath)
{
    const QByteArray bytes = co_await readFileInBackground(filePath);
    const QByteArray boundary = newBoundary();
    Outgoing outgoing;
    outgoing.method = "POST";
    // The one path given with its "/".
    outgoing.url = requestUrl(shared->baseUrl, QStringLiteral("/media"), Json::object());
    outgoing.body = multipartFile(boundary, QFileInfo(filePath).fileName(), bytes);
    outgoing.contentType = "multipart/form-data; boundary=" + boundary;
    co_return (co_await exchange(std::move(shared), std::move(outgoing))).body;
}

QCoro::Task<Json> unwrapped(QCoro::Task<Json> reply)
{
    co_return unwrapReply(co_await std::move(reply));
}

QCoro::Task<Json> mutated(QCoro::Task<Json> reply)
{
    co_return replyObject(co_await std::move(reply));
}

QCoro::Task<Page<Json>> paged(QCoro::Task<Json> reply)
{
    co_return readPage(co_await std::move(reply));
}

QCoro::Task<> ignored(QCoro::Task<Json> reply)
{
    (void)co_await std::move(reply);
}

QCoro::Task<Json> bodyOf(QCoro::Task<ApiReply> reply)
{
    co_return (co_await std::move(reply)).body;
}

}  // namespace

// https, or http to this machine (a cloud for tests and local runs): a till
// must not send its token in the clear over a network.
QString baseUrlRefusal(const QString& baseUrl)
{
    const QUrl url(baseUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty()) {
        if (scheme == u"https")
            return {};
        if (scheme == u"http" && QHostAddress(url.host()).isLoopback())
            return {};
    }
    return QStringLiteral("The restaurant's address must use https (it is \"%1\")").arg(baseUrl);
}

Json unwrapReply(Json reply)
{
    if (reply.is_object()) {
        auto found = reply.find("body");
        if (found != reply.end())
            return std::move(*found);
    }
    return reply;
}

Json replyObject(Json reply)
{
    Json inner = unwrapReply(std::move(reply));
    return inner.is_object() ? inner : Json::object();
}

QByteArray encodeJsonBody(const Json& body)
{
    // nlohmann writes a double with a fraction part always ("12.0"), so the
    // cloud reads a real where the value is a real.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

ApiClient::ApiClient(QString baseUrl, QString languageCode, std::optional<QString> restaurantCode,
                     TokenReader tokenReader, ApiClientLimits limits)
    : shared_(std::make_shared<Shared>())
{
    shared_->refusal = baseUrlRefusal(baseUrl);
    shared_->baseUrl = std::move(baseUrl);
    shared_->language = languageCode.toUtf8();
    if (restaurantCode && !restaurantCode->isEmpty())
        shared_->tenant = restaurantCode->toUtf8();
    shared_->tokenReader = std::move(tokenReader);
    shared_->limits = limits;
    shared_->network.setAutoDeleteReplies(false);
    shared_->network.setTransferTimeout(0);
    // Qt's default follows a redirect to any host and takes every header of
    // the request along, the token and the restaurant code included; the
    // exchange follows redirects itself, within the origin only.
    shared_->network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

const QString& ApiClient::baseUrl() const
{
    return shared_->baseUrl;
}

QCoro::Task<Json> ApiClient::send(QByteArray method, const QString& path, std::optional<Json> body, Json query) const
{
    return bodyOf(sendForReply(std::move(method), path, std::move(body), std::move(query)));
}

QCoro::Task<ApiReply> ApiClient::sendForReply(QByteArray method, const QString& path, std::optional<Json> body,
                                              Json query) const
{
    return exchange(shared_, jsonRequest(shared_->baseUrl, std::move(method), path, body, query));
}

QCoro::Task<ApiReply> ApiClient::sendKeyed(QByteArray method, const QString& path, Json body) const
{
    Outgoing outgoing = jsonRequest(shared_->baseUrl, std::move(method), path, body, Json::object());
    outgoing.mayResend = true;
    return exchange(shared_, std::move(outgoing));
}

QCoro::Task<Json> ApiClient::get(const QString& path, Json query) const
{
    return unwrapped(send("GET", path, std::nullopt, std::move(query)));
}

QCoro::Task<Page<Json>> ApiClient::list(const QString& path, Json query) const
{
    return paged(unwrapped(send("GET", path, std::nullopt, std::move(query))));
}

QCoro::Task<Json> ApiClient::create(const QString& resource, Json body) const
{
    return mutated(send("POST", resource, std::move(body)));
}

QCoro::Task<Json> ApiClient::post(const QString& path, std::optional<Json> body) const
{
    return mutated(send("POST", path, body ? std::move(*body) : Json::object()));
}

QCoro::Task<Json> ApiClient::update(const QString& resource, const ApiId& id, Json body) const
{
    return mutated(send("PUT", UrlPath(resource).segment(id.text).text(), std::move(body)));
}

QCoro::Task<Json> ApiClient::putPath(const QString& path, Json body) const
{
    return mutated(send("PUT", path, std::move(body)));
}

QCoro::Task<Json> ApiClient::patch(const QString& path, std::optional<Json> body) const
{
    return mutated(send("PATCH", path, body ? std::move(*body) : Json::object()));
}

QCoro::Task<Json> ApiClient::deleteReturning(const QString& path) const
{
    return mutated(send("DELETE", path));
}

QCoro::Task<> ApiClient::destroy(const QString& resource, const ApiId& id) const
{
    return ignored(send("DELETE", UrlPath(resource).segment(id.text).text()));
}

QCoro::Task<Json> ApiClient::upload(const QString& filePath) const
{
    return mutated(uploadFile(shared_, filePath));
}

}  // namespace tillora
