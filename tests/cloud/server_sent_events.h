#pragma once

#include <memory>

#include <QByteArray>

#include "http/http_stream.h"
#include "json/json.h"

namespace tillora::cloud {

// Server-sent events as the cloud pushes them on a reply that stays open: an
// event is its "event:" line, a "data:" line for each line of its data and a
// blank line; a comment line (":" first) keeps a quiet connection from
// looking dead. A name or comment holding a line break is refused
// (std::invalid_argument): it would start a field of its own.
QByteArray serverSentEvent(const QByteArray& name, const QByteArray& data);
QByteArray serverSentComment(const QByteArray& text);

// Writes events on the stream of a CloudReply::eventStream reply.
class ServerSentEvents {
public:
    explicit ServerSentEvents(std::shared_ptr<HttpStream> stream) : stream_(std::move(stream)) {}

    // Each gives false once the client has gone.
    bool send(const QByteArray& name, const QByteArray& data);
    // The data as compact JSON text.
    bool send(const QByteArray& name, const Json& data);
    bool keepAlive(const QByteArray& text = "keep-alive");

    HttpStream& stream() { return *stream_; }

private:
    std::shared_ptr<HttpStream> stream_;
};

}  // namespace tillora::cloud
