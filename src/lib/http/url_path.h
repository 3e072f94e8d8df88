#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "json/json.h"

namespace tillora {

// One path segment from data, percent-encoded so that "/", "?", "#", "%" and
// "." or ".." can never change which resource a request names.
QString encodePathSegment(const QString& segment);

// One path segment as a client sent it, percent-decoded as UTF-8; nothing
// when an escape is malformed ("%", "%4", "%zz") or the decoded bytes are
// not UTF-8, so a mangled path is never guessed at.
std::optional<QString> decodePathSegment(QByteArrayView segment);

// A path relative to an API base, built from fixed parts (written as they
// stand) and data segments (encoded):
//   UrlPath("notifications").segment(id).fixed("read").text()
class UrlPath {
public:
    explicit UrlPath(QString fixed) : text_(std::move(fixed)) {}

    UrlPath& fixed(const QString& part);
    UrlPath& segment(const QString& value);
    UrlPath& segment(qint64 value);

    const QString& text() const { return text_; }

private:
    void append(const QString& part);
    QString text_;
};

// A query string from a JSON object of names and values, percent-encoded.
// A value that is an object becomes one parameter per key, named
// "name[key]"; a list repeats the name once per element.
QByteArray encodeQueryString(const Json& parameters);

}  // namespace tillora
