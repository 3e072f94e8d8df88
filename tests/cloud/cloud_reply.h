#pragma once

#include <chrono>
#include <string>

#include <QByteArray>

#include "cloud/cloud_request.h"
#include "http/http_headers.h"
#include "http/http_response.h"
#include "json/json.h"

namespace tillora::cloud {

// What the stand-in cloud answers: a route's reply or a scripted one.
struct CloudReply {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // Wait this long (on the current clock) before answering.
    std::chrono::milliseconds delay{0};
    // Hang up without answering.
    bool drop = false;
    // Never answer (until the cloud stops): a server that stalls.
    bool stall = false;
    // A reply whose body is written over time (see HttpResponse::writeBody).
    HttpBodyWriter writeBody;
    // A script that lets the route run first (its changes stay) and then
    // gives the route's answer this reply's delay, hang-up or stall.
    bool runsRoute = false;

    static CloudReply json(int status, const Json& body);
    // One page of `rows` as the lists answer it, under "data" with its
    // "pagination": "page" and "per_page" (15 unless asked, 1 to
    // maxPerPage) from the request's query.
    static CloudReply page(const CloudRequest& request, const Json& rows, qint64 maxPerPage);
    // 422 as the cloud refuses one field: its message, and the same under
    // "errors" for that field.
    static CloudReply invalid(const std::string& field, const std::string& message);
    static CloudReply text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static CloudReply empty(int status);
    static CloudReply dropped();
    static CloudReply stalled();
    // 200 as "text/event-stream", its events written by `writer` (with
    // ServerSentEvents) for as long as it runs.
    static CloudReply eventStream(HttpBodyWriter writer);
    // `status` (301, 302, 303, 307, 308) naming `location` as the new address.
    static CloudReply redirect(int status, const QByteArray& location);
    CloudReply& after(std::chrono::milliseconds wait);
    // As a script: the route runs and its changes stay (see runsRoute), so a
    // dropped reply is a call the cloud applied but never answered.
    CloudReply& afterTheRoute();

    // The same status, headers and body, with the body sent over time in
    // chunks (so without a Content-Length):
    // in pieces of `pieceSize` bytes, one after the other;
    CloudReply& chunked(qsizetype pieceSize);
    // one byte every `every` on the current clock (a server that trickles);
    CloudReply& trickled(std::chrono::milliseconds every);
    // the first `sentBytes` bytes, then nothing more until the client leaves
    // or the cloud stops (a server that stalls part-way).
    CloudReply& stallingAfter(qsizetype sentBytes);
};

}  // namespace tillora::cloud
