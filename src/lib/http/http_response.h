#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include "http/http_headers.h"

namespace tillora {

class HttpStream;

// Writes the body of a streaming reply, piece by piece, over time. The reply
// ends when the task ends.
using HttpBodyWriter = std::function<QCoro::Task<>(std::shared_ptr<HttpStream>)>;

// One reply. The server writes the framing (Content-Length, or chunks for a
// streaming reply) and Connection; a body without a Content-Type goes out as
// plain UTF-8 text.
struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // A streaming reply: the server sends the status and headers, then runs
    // this with the stream (`body` is not sent). HTTP/1.1 clients get the
    // body in chunks and may keep the connection; HTTP/1.0 clients get it as
    // it is, ended by closing the connection. A HEAD request gets the headers
    // alone and the writer does not run.
    HttpBodyWriter writeBody;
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

// Whether a reply with this status carries a body at all (1xx, 204 and 304 do not).
bool statusHasBody(int status);

// The first header of the reply that must not go on the wire (see
// isSendableHeader), or nothing when all may.
std::optional<QByteArray> unsendableHeader(const HttpResponse& response);

// How the end of a body is told to the client.
enum class BodyFraming { contentLength, chunked, untilClose };

// The status line and headers with the framing ours; `length` counts for
// BodyFraming::contentLength.
QByteArray serializeHead(const HttpResponse& response, BodyFraming framing, qint64 length, bool keepAlive);

// The bytes of a whole reply as they go on the wire. `headOnly` leaves the
// body out (HEAD) while keeping its length.
QByteArray serializeResponse(const HttpResponse& response, bool keepAlive, bool headOnly = false);

}  // namespace tillora
