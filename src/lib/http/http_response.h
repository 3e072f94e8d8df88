#pragma once

#include <QByteArray>

#include "http/http_headers.h"

namespace tillora {

// One reply. Content-Length is written by the server; a body without a
// Content-Type goes out as plain UTF-8 text.
struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // Close the connection once this reply is written.
    bool close = false;
    // Drop the connection without writing anything; test servers use it to
    // play a cloud that hangs up.
    bool dropConnection = false;

    static HttpResponse json(int status, QByteArray body);
    static HttpResponse empty(int status);
};

// "OK", "Not Found", ...; empty for a code without a standard phrase.
QByteArray reasonPhrase(int status);

// The bytes of the reply as they go on the wire. `headOnly` leaves the body
// out (HEAD) while keeping its length.
QByteArray serializeResponse(const HttpResponse& response, bool keepAlive, bool headOnly = false);

}  // namespace tillora
