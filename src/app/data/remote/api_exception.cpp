/*
 * Turns failed cloud calls into ApiException values with a kind and a readable message. fromStatus
 * judges an HTTP status and looks in the reply body for the message, while fromTransport covers
 * failed exchanges and hands a rejected reply on to fromStatus. Both end in the constructor, which
 * shares textForm with toString, so what() and toString give the same text.
 */
#include "data/remote/api_exception.h"

#include <QStringList>

namespace tillora {

QString apiErrorKindName(ApiErrorKind kind)
{
    switch (kind) {
    case ApiErrorKind::network: return QStringLiteral("network");
    case ApiErrorKind::unauthorized: return QStringLiteral("unauthorized");
    case ApiErrorKind::server: return QStringLiteral("server");
    case ApiErrorKind::http: return QStringLiteral("http");
    }
    return {};
}

namespace {

QString textForm(ApiErrorKind kind, std::optional<int> status, const QString& message)
{
    return QStringLiteral("ApiException(%1, %2): %3")
        .arg(apiErrorKindName(kind), status ? QString::number(*status) : QStringLiteral("null"), message);
}

// The first three non-empty field messages of a 422 reply, joined.
QString fieldMessages(const Json& errors)
{
    QStringList texts;
    for (const auto& [field, value] : errors.items()) {
        const Json* message = &value;
        if (value.is_array()) {
            // A field's list adds only its first entry; skipping an empty list keeps front()
            // valid.
            if (value.empty())
                continue;
            message = &value.front();
        }
        const QString text = jsonText(*message);
        if (text.isEmpty())
            continue;
        texts << text;
        // Counted after blank texts are skipped, so a blank one does not use up one of the three
        // places.
        if (texts.size() == 3)
            break;
    }
    return texts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace

// The base class is built first, so textForm reads message before it is moved into message_.
ApiException::ApiException(ApiErrorKind kind, QString message, std::optional<int> statusCode,
                           std::optional<Json> body)
    : std::runtime_error(textForm(kind, statusCode, message).toStdString()),
      kind_(kind),
      message_(std::move(message)),
      statusCode_(statusCode),
      body_(std::move(body))
{
}

QString ApiException::toString() const
{
    return textForm(kind_, statusCode_, message_);
}

ApiException ApiException::fromStatus(int status, const Json& body)
{
    // A "message" that is not text counts as absent.
    QString message = QStringLiteral("HTTP %1").arg(status);
    if (body.is_object()) {
        const auto found = body.find("message");
        if (found != body.end() && found->is_string())
            message = fromUtf8(found->get<std::string>());
        // Field messages replace the general "message"; when none has text, the earlier choice
        // stands.
        if (status == 422) {
            const auto errors = body.find("errors");
            if (errors != body.end() && errors->is_object()) {
                const QString joined = fieldMessages(*errors);
                if (!joined.isEmpty())
                    message = joined;
            }
        }
    }
    // Status 0, from a reply that carried no status, matches neither test and stays http, with
    // "HTTP 0" as its default message.
    ApiErrorKind kind = ApiErrorKind::http;
    if (status == 401 || status == 419)
        kind = ApiErrorKind::unauthorized;
    else if (status >= 500)
        kind = ApiErrorKind::server;
    return ApiException(kind, message, status, body);
}

ApiException ApiException::fromTransport(const TransportFailure& failure)
{
    using Kind = TransportFailure::Kind;
    QString fallback;
    switch (failure.kind) {
    case Kind::rejectedReply:
        return fromStatus(failure.replyStatus, failure.replyBody);
    case Kind::connectTimeout:
    case Kind::sendTimeout:
    case Kind::receiveTimeout:
    case Kind::totalTimeout:
    case Kind::connectionError:
        fallback = QStringLiteral("Network unavailable");
        break;
    case Kind::badCertificate:
    case Kind::cancelled:
    case Kind::replyTooLarge:
    case Kind::other:
        fallback = QStringLiteral("Request failed");
        break;
    }
    // No status or body is passed on, so a connectTimeout without a description reads
    // "ApiException(network, null): Network unavailable".
    return ApiException(ApiErrorKind::network, failure.description.isEmpty() ? fallback : failure.description);
}

}  // namespace tillora
