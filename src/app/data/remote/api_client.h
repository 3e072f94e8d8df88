#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "async/clock.h"
#include "data/remote/api_exception.h"
#include "data/remote/client_limits.h"
#include "data/remote/page.h"
#include "json/json.h"

namespace tillora {

// Gives the bearer token at the moment a request starts; nothing when nobody
// is signed in.
using TokenReader = std::function<std::optional<QString>()>;

// A resource id as a path segment: integer and text ids alike.
struct ApiId {
    ApiId(qint64 id) : text(QString::number(id)) {}
    ApiId(int id) : text(QString::number(id)) {}
    ApiId(QString id) : text(std::move(id)) {}
    ApiId(const char* id) : text(QString::fromUtf8(id)) {}
    QString text;
};

// A 2xx reply's decoded body and the form it came in: a JSON text and a
// plain-text body decode to the same value, and some callers must tell them
// apart.
struct ApiReply {
    enum class Form { empty, json, text };
    Json body;
    Form form = Form::empty;
};

// Why a base URL may not carry a token: empty when it is https, or http to a
// loopback address (a cloud on this machine, for tests and local runs); else
// the text every call fails with, before any request leaves.
QString baseUrlRefusal(const QString& baseUrl);

// The till's one way to the restaurant's cloud REST API. Every failure of a
// call is an ApiException. Paths are relative to the base URL without a
// leading "/"; build those with data in them with UrlPath. A query is a JSON
// object (see encodeQueryString). The client holds configuration only: calls
// already on their way finish with it even when the client is replaced.
//
// The base URL must be https, or http on a loopback address (a cloud on this
// machine); any other fails every call before a request leaves. Redirects are
// followed only within the base URL's origin, so the token never reaches
// another host. A request that changes data (every method but GET) is sent
// once: when its reply is lost the call fails as network, since the cloud may
// have applied it; only the sync pushes, which the cloud takes once per uuid,
// may be sent again by the HTTP layer.
class ApiClient {
public:
    ApiClient(QString baseUrl, QString languageCode, std::optional<QString> restaurantCode, TokenReader tokenReader,
              ApiClientLimits limits = {});

    // The word sent as "X-Tillora-Client".
    static constexpr const char* kClientKind = "pos";

    // The unwrapped reply: any JSON value, null for nothing.
    QCoro::Task<Json> get(const QString& path, Json query = Json::object()) const;
    QCoro::Task<Page<Json>> list(const QString& path, Json query = Json::object()) const;
    QCoro::Task<Json> create(const QString& resource, Json body) const;
    QCoro::Task<Json> post(const QString& path, std::optional<Json> body = std::nullopt) const;
    QCoro::Task<Json> update(const QString& resource, const ApiId& id, Json body) const;
    QCoro::Task<Json> putPath(const QString& path, Json body) const;
    QCoro::Task<Json> patch(const QString& path, std::optional<Json> body = std::nullopt) const;
    QCoro::Task<Json> deleteReturning(const QString& path) const;
    QCoro::Task<> destroy(const QString& resource, const ApiId& id) const;
    // Posts the file to "/media" as multipart form data, part "file". The file
    // is read off the UI thread; one that cannot be read fails with FileError
    // before any request.
    QCoro::Task<Json> upload(const QString& filePath) const;

    // One exchange with the status judged: the decoded reply body of a
    // 2xx reply, else an ApiException. For the further operations of other
    // areas (sync, sign-in) that read replies their own way.
    QCoro::Task<Json> send(QByteArray method, const QString& path, std::optional<Json> body = std::nullopt,
                           Json query = Json::object()) const;
    // The same with the reply's form kept.
    QCoro::Task<ApiReply> sendForReply(QByteArray method, const QString& path,
                                       std::optional<Json> body = std::nullopt, Json query = Json::object()) const;

    // The sync calls. `pull`: GET "sync/products" (page, 100 per page, the
    // cursor as updated_since when given). The pushes POST their body and
    // give the reply when it is an object, else {"raw": reply}; a reply that
    // came as text, not JSON, fails as a lost link (see pushReply).
    QCoro::Task<Page<Json>> pull(qint64 page, std::optional<QString> cursor) const;
    QCoro::Task<Json> pushOrder(Json body, bool registerSale = false) const;
    QCoro::Task<Json> pushCustomer(Json body) const;
    QCoro::Task<Json> pushCashMovement(Json body) const;

    const QString& baseUrl() const;

    struct Shared;  // configuration and the HTTP layer, shared with calls in flight

private:
    // sendForReply for a request that carries its own key (a uuid the cloud
    // takes once), so the HTTP layer may send it again after a lost reply.
    QCoro::Task<ApiReply> sendKeyed(QByteArray method, const QString& path, Json body) const;

    std::shared_ptr<Shared> shared_;
};

// "body" unwrapping: the value under "body" when the reply is an object that
// has that key (null included), else the reply itself.
Json unwrapReply(Json reply);
// What the writing operations give: the unwrapped reply when it is an
// object, else an empty object.
Json replyObject(Json reply);
// A JSON body as sent: UTF-8, reals written as reals (12.0, not 12).
QByteArray encodeJsonBody(const Json& body);

}  // namespace tillora
