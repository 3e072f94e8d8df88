#include "data/remote/api_client.h"

#include <stdexcept>

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include "http/url_path.h"

namespace tillora {

struct ApiClient::Shared {
    QString baseUrl;
    QByteArray language;
    std::optional<QByteArray> tenant;
    TokenReader tokenReader;
    ApiClientLimits limits;
    QNetworkAccessManager network;
};

namespace {

using FailureKind = TransportFailure::Kind;

// Keeps the three limits of one exchange on the current clock and aborts the
// reply when one runs out.
class ExchangeLimits {
public:
    ExchangeLimits(QNetworkReply* reply, const ApiClientLimits& limits, bool hasBody)
        : reply_(reply), limits_(limits)
    {
        connections_ = {
            QObject::connect(reply, &QNetworkReply::encrypted, [this] { connected(); }),
            // Counts what the socket took; the send limit is the longest pause in it.
            QObject::connect(reply, &QNetworkReply::uploadProgress,
                             [this](qint64 sent, qint64 total) {
                                 if (sent <= 0)
                                     return;
                                 if (total > 0 && sent >= total)
                                     awaitReply();
                                 else
                                     sending();
                             }),
            // Emitted once the head is out, before a body is; it ends sending
            // only for requests without one.
            QObject::connect(reply, &QNetworkReply::requestSent,
                             [this, hasBody] {
                                 if (hasBody)
                                     connected();
                                 else
                                     awaitReply();
                             }),
            QObject::connect(reply, &QNetworkReply::metaDataChanged, [this] { awaitReply(); }),
            QObject::connect(reply, &QNetworkReply::downloadProgress, [this](qint64, qint64) { awaitReply(); }),
        };
        timer_.start(limits_.connect, [this] { expire(); });
    }
    ~ExchangeLimits()
    {
        for (const auto& connection : connections_)
            QObject::disconnect(connection);
    }
    ExchangeLimits(const ExchangeLimits&) = delete;
    ExchangeLimits& operator=(const ExchangeLimits&) = delete;

    std::optional<FailureKind> expired() const { return expired_; }
    void stop() { timer_.stop(); }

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
        case Phase::connecting: expired_ = FailureKind::connectTimeout; break;
        case Phase::sending: expired_ = FailureKind::sendTimeout; break;
        case Phase::receiving: expired_ = FailureKind::receiveTimeout; break;
        }
        if (reply_)
            reply_->abort();
    }

    QPointer<QNetworkReply> reply_;
    ApiClientLimits limits_;
    Timer timer_;
    Phase phase_ = Phase::connecting;
    std::optional<FailureKind> expired_;
    QList<QMetaObject::Connection> connections_;
};

QString timeoutText(FailureKind kind, const ApiClientLimits& limits)
{
    const auto seconds = [](Clock::Duration d) { return QString::number(d.count() / 1000.0); };
    switch (kind) {
    case FailureKind::connectTimeout:
        return QStringLiteral("Connecting to the server took longer than %1 s").arg(seconds(limits.connect));
    case FailureKind::sendTimeout:
        return QStringLiteral("Sending the request took longer than %1 s").arg(seconds(limits.send));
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
    std::optional<QByteArray> json;    // a JSON body
    std::optional<QByteArray> upload;  // a file for "/media": its bytes
    QString uploadName;
};

QByteArray dispositionName(const QString& name)
{
    // As browsers write it: quotes and line ends percent-encoded.
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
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

QCoro::Task<ApiReply> exchange(std::shared_ptr<ApiClient::Shared> shared, Outgoing outgoing)
{
    refuseDotSegments(outgoing.url);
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

    QNetworkReply* raw = nullptr;
    if (outgoing.upload) {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"file\"; filename=\"" + dispositionName(outgoing.uploadName) + '"');
        part.setRawHeader("Content-Type", "application/octet-stream");
        part.setBody(*outgoing.upload);
        multipart->append(part);
        raw = shared->network.sendCustomRequest(request, outgoing.method, multipart);
        multipart->setParent(raw);
    } else if (outgoing.json) {
        request.setRawHeader("Content-Type", "application/json");
        raw = shared->network.sendCustomRequest(request, outgoing.method, *outgoing.json);
    } else {
        raw = shared->network.sendCustomRequest(request, outgoing.method);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    std::optional<FailureKind> expired;
    {
        ExchangeLimits limits(reply.get(), shared->limits, outgoing.json || outgoing.upload);
        co_await reply.get();
        limits.stop();
        expired = limits.expired();
    }

    if (expired)
        throw ApiException::fromTransport({*expired, timeoutText(*expired, shared->limits)});
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(error) || (!statusAttribute.isValid() && error != QNetworkReply::NoError))
        throw ApiException::fromTransport({failureKind(error), reply->errorString()});

    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    ApiReply decoded = decodeReplyBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (status < 200 || status > 299)
        throw ApiException::fromStatus(status, std::move(decoded.body));
    co_return decoded;
}

QCoro::Task<Json> uploadFile(std::shared_ptr<ApiClient::Shared> shared, QString filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(filePath, file.errorString()).toStdString());
    Outgoing outgoing;
    outgoing.method = "POST";
    // The one path given with its "/".
    outgoing.url = requestUrl(shared->baseUrl, QStringLiteral("/media"), Json::object());
    outgoing.upload = file.readAll();
    outgoing.uploadName = QFileInfo(filePath).fileName();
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
    shared_->baseUrl = std::move(baseUrl);
    shared_->language = languageCode.toUtf8();
    if (restaurantCode && !restaurantCode->isEmpty())
        shared_->tenant = restaurantCode->toUtf8();
    shared_->tokenReader = std::move(tokenReader);
    shared_->limits = limits;
    shared_->network.setAutoDeleteReplies(false);
    shared_->network.setTransferTimeout(0);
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
    Outgoing outgoing;
    outgoing.method = std::move(method);
    outgoing.url = requestUrl(shared_->baseUrl, u'/' + path, query);
    if (body)
        outgoing.json = encodeJsonBody(*body);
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
