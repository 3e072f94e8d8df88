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

namespace tillora {

class HttpConnection;

struct HttpServerOptions {
    HttpParseLimits limits;
    // From the moment the server waits for a request (a new connection, or a
    // kept-alive one after its reply) until that request's headers are in.
    // It counts in total, so a client trickling bytes cannot hold a connection.
    Clock::Duration headerTimeout = std::chrono::seconds(10);
    // From the end of the headers until the whole body is in.
    Clock::Duration bodyTimeout = std::chrono::seconds(30);
    // Serve one request at a time across all connections: the next is handed
    // to the handler only once the previous reply has been written out.
    bool oneAtATime = false;
};

// The handler answers one request. What it throws becomes a 500 reply.
using HttpHandler = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;

// An HTTP/1.1 server, plain or over TLS, with keep-alive. Timers run on the
// current Clock so tests can move time by hand.
class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(HttpHandler handler, HttpServerOptions options = {}, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    // Like listen, with TLS; the handshake is done before a request is read.
    bool listenSecure(const QSslConfiguration& tls, const QHostAddress& address = QHostAddress::LocalHost,
                      quint16 port = 0);
    // Stops listening and drops every open connection at once.
    void close();

    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    QString errorString() const { return errorString_; }
    int openConnections() const { return static_cast<int>(connections_.size()); }
    // Connections holding part of a request (for tests and status displays).
    int connectionsMidRequest() const;
    // Complete requests waiting for their turn in one-at-a-time mode.
    int waitingRequests() const { return static_cast<int>(waiting_.size()); }

    // Receives the text of whatever escapes a handler (the reply is then 500).
    void setErrorSink(std::function<void(const QString&)> sink) { errorSink_ = std::move(sink); }

private:
    friend class HttpConnection;

    bool startListening(std::unique_ptr<QTcpServer> listener, const QHostAddress& address, quint16 port);
    void acceptPending();
    // A connection holds a complete request: hand it on now or when its turn comes.
    void requestReady(HttpConnection* connection);
    void releaseTurn();
    void connectionGone(HttpConnection* connection);
    void reportError(const QString& text);

    static QCoro::Task<> serve(QPointer<HttpServer> server, QPointer<HttpConnection> connection,
                               HttpHandler handler, HttpRequest request);

    HttpHandler handler_;
    HttpServerOptions options_;
    std::unique_ptr<QTcpServer> listener_;
    QList<HttpConnection*> connections_;
    std::deque<QPointer<HttpConnection>> waiting_;
    bool turnTaken_ = false;
    QString errorString_;
    std::function<void(const QString&)> errorSink_;
};

}  // namespace tillora
