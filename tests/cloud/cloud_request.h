#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "http/http_headers.h"
#include "json/json.h"

namespace tillora::cloud {

// One request as the stand-in cloud received it, kept for tests to assert on.
struct CloudRequest {
    QString method;
    QString path;   // as sent: escapes kept
    QString query;  // as sent, without "?"
    QList<std::pair<QString, QString>> queryItems;  // decoded
    HttpHeaders headers;
    QByteArray body;

    // The single value of a header, nothing when absent.
    std::optional<QString> header(const QByteArray& name) const;
    // The first decoded query value of `name`.
    std::optional<QString> queryValue(const QString& name) const;
    // That value as a whole number; `fallback` when absent or not one.
    qint64 queryNumber(const char* name, qint64 fallback) const;
    // The body read as JSON; nothing when it is not JSON.
    std::optional<Json> json() const;
};

}  // namespace tillora::cloud
