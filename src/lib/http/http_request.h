#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QUrlQuery>

#include "http/http_headers.h"

namespace tillora {

// One request as it arrived. The target is kept byte for byte: escapes are not
// decoded and dot segments are not folded, so routes compare what was sent.
struct HttpRequest {
    QByteArray method;
    QByteArray target;   // path and query as sent
    QByteArray version;  // "HTTP/1.1" or "HTTP/1.0"
    HttpHeaders headers;
    QByteArray body;
    QHostAddress peerAddress;
    bool secure = false;

    QByteArray path() const;   // the target up to "?", raw
    QByteArray query() const;  // after "?", raw; empty when none
    // The query decoded into names and values ("+" read as a space).
    QList<std::pair<QString, QString>> queryItems() const;
    // Whether the client asked to keep the connection open after the reply.
    bool wantsKeepAlive() const;
};

}  // namespace tillora
