/*
 * Works out the path, the query and the connection wish from the raw request on each call; nothing
 * is cached. queryItems() splits the raw query first and decodes the pieces after, so an escaped
 * "&" or "=" stays inside its name or value.
 */
#include "http/http_request.h"

#include <QUrl>

namespace tillora {

namespace {
QString decodeQueryPart(QByteArray part)
{
    // This has to come before percent decoding: "a%2Bb+c" becomes "a+b c", while the other order
    // would also turn the escaped plus into a space.
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

bool hasConnectionToken(const HttpHeaders& headers, const QByteArray& token)
{
    for (const auto& value : headers.values("Connection")) {
        for (const auto& part : value.split(',')) {
            if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}
}  // namespace

QByteArray HttpRequest::path() const
{
    const auto mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray HttpRequest::query() const
{
    const auto mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

QList<std::pair<QString, QString>> HttpRequest::queryItems() const
{
    QList<std::pair<QString, QString>> items;
    const QByteArray raw = query();
    if (raw.isEmpty())
        return items;
    for (const auto& pair : raw.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c". A bare "a" gets a null string as
        // its value.
        const auto equals = pair.indexOf('=');
        if (equals < 0)
            items.append({decodeQueryPart(pair), QString()});
        else
            items.append({decodeQueryPart(pair.left(equals)), decodeQueryPart(pair.mid(equals + 1))});
    }
    return items;
}

bool HttpRequest::wantsKeepAlive() const
{
    // "close" wins even when "keep-alive" is listed too.
    if (hasConnectionToken(headers, "close"))
        return false;
    if (version == "HTTP/1.0")
        return hasConnectionToken(headers, "keep-alive");
    return true;
}

}  // namespace tillora
