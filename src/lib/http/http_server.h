#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <qcoro/qcorotask.h>

#include "async/clock.h"
#include "http/http_request.h"
#include "http/http_request_parser.h"
#include "http/http_response.h"
#include "http/http_stream.h"

namespace tillora {

class HttpConnection;

// The reply for a status the layer gives itself: a refused request (400,
// 408, 413, 414, 431, 501, 503, 505) or a handler that failed (500). Status,
// headers and body are the owner's; the layer still writes Content-Length,
// closes the connection after a refusal (saying "Connection: close") and
// never streams such a reply.
using HttpRefusal = std::function<HttpResponse(int status)>;

struct HttpServerOptions {
    HttpParseLimits limits;
    // From the moment the server waits for a request (a new connection, or a
    // kept-alive one after its reply) until that request's headers are in.
    // It counts in total, so a client trickling bytes cannot hold a connection.
    Clock::Duration headerTimeout = std::chrono::seconds(10);
    // From the end of the headers until the whole body is in.
    Clock::Duration bodyTimeout = std::chrono::seconds(30);
    // While a reply has bytes the client has not taken: how long it may take
    // none before it is dropped, so a reply nobody reads frees its connection.
    Clock::Duration writeTimeout = std::chrono::seconds(30);
    // Connections served at once; the next one is answered 503 and closed.
    int maxConnections = 128;
    // Request bytes held across all connections: requests still arriving and
    // whole ones waiting for their turn. The connection that would go past it
    // is answered 503 and closed.
    qint64 maxHeldRequestBytes = 64 * 1024 * 1024;
    // Bytes a streaming reply may leave unsent; a client that falls further
    // behind is dropped and the body writer told.
    qint64 maxUnsentStreamBytes = 1024 * 1024;
    // Serve one request at a time across all connections: the next is handed
    // to the handler only once the previous reply has been written out. A
    // streaming reply holds the turn until its body ends, so a server in this
    // mode must not stream for long (the edge never streams).
    bool oneAtATime = false;
    // Shapes the layer's own replies; empty: the status alone, no body.
    HttpRefusal refusal;
};

// The handler answers one request. What it throws becomes a 500 reply.
using HttpHandler = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;

// An HTTP/1.1 server, plain or over TLS, with keep-alive and streaming
// replies (see HttpResponse::writeBody and HttpStream). Timers run on the
// current Clock so tests can move time by hand.
class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(HttpHandler handler, HttpServerOptions options = {}, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    // Serves on a socket already bound and listening, made by the owner with
    // the options it needs. On success the server owns it; on failure the
    // caller still does.
    bool listenOn(qintptr listeningSocket);
    // Like listen, with TLS; the handshake is done before a request is read.
    bool listenSecure(const QSslConfiguration& tls, const QHostAddress& address = QHostAddress::LocalHost,
                      quint16 port = 0);
    // Stops listening and drops every open connection at once; streaming
    // replies learn that their client has gone.
    void close();

    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    QString errorString() const { return errorString_; }
    // Open connections, those being refused for the connection cap included.
    int openConnections() const { return static_cast<int>(connections_.size()); }
    // Connections holding part of a request (for tests and status displays).
    int connectionsMidRequest() const;
    // Complete requests waiting for their turn in one-at-a-time mode.
    int waitingRequests() const { return static_cast<int>(waiting_.size()); }
    // Request bytes held now across all connections (see maxHeldRequestBytes).
    qint64 heldRequestBytes() const { return heldRequestBytes_; }

    // Receives the text of whatever escapes a handler or a body writer, and
    // of replies that could not be sent as the handler made them.
    void setErrorSink(std::function<void(const QString&)> sink) { errorSink_ = std::move(sink); }

private:
    friend class HttpConnection;

    bool startListening(std::unique_ptr<QTcpServer> listener, const std::function<bool(QTcpServer&)>& open);
    void acceptPending();
    // A connection holds a complete request: hand it on now or when its turn comes.
    void requestReady(HttpConnection* connection);
    void releaseTurn();
    void connectionGone(HttpConnection* connection);
    // Moves a connection's share of the held request bytes from `before` to
    // `after`; false, and nothing moved, when a rise would pass the cap
    // (unless `force`).
    bool changeHeldBytes(qint64 before, qint64 after, bool force = false);
    HttpResponse layerReply(int status);
    void reportError(const QString& text);

    static QCoro::Task<> serve(QPointer<HttpServer> server, QPointer<HttpConnection> connection,
                               HttpHandler handler, HttpRequest request);

    HttpHandler handler_;
    HttpServerOptions options_;
    std::unique_ptr<QTcpServer> listener_;
    QList<HttpConnection*> connections_;
    std::deque<QPointer<HttpConnection>> waiting_;
    qint64 heldRequestBytes_ = 0;
    bool turnTaken_ = false;
    QString errorString_;
    std::function<void(const QString&)> errorSink_;
};

}  // namespace tillora
