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

#include "data/remote/exchange_limits.h"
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
