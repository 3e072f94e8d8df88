/*
 * Accepts sockets, wraps each in an HttpConnection and runs the handler for the requests they
 * deliver. A connection with a complete request calls requestReady(), which either queues it for
 * its turn or starts serve() as a detached coroutine; serve() awaits the handler, checks the reply
 * and hands it back to the connection. The server also keeps the totals that connections share:
 * how many are open, whose turn it is and how many request bytes are held. Handlers may outlast
 * both server and connection, so serve() holds guarded pointers to them.
 */
#include "http/http_server.h"

#include <algorithm>

#include <QSslServer>
#include <QSslSocket>

#include "async/detached_task.h"
#include "http/http_connection.h"

namespace tillora {

HttpServer::HttpServer(HttpHandler handler, HttpServerOptions options, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), options_(options)
{
}

HttpServer::~HttpServer()
{
    close();
}

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    return startListening(std::make_unique<QTcpServer>(),
                          [&](QTcpServer& listener) { return listener.listen(address, port); });
}

bool HttpServer::listenOn(qintptr listeningSocket)
{
    return startListening(std::make_unique<QTcpServer>(), [listeningSocket](QTcpServer& listener) {
        return listener.setSocketDescriptor(listeningSocket);
    });
}

bool HttpServer::listenSecure(const QSslConfiguration& tls, const QHostAddress& address, quint16 port)
{
    auto listener = std::make_unique<QSslServer>();
    listener->setSslConfiguration(tls);
    // The captured references stay valid because startListening() calls this before it returns and
    // does not keep it.
    return startListening(std::move(listener), [&](QTcpServer& server) { return server.listen(address, port); });
}

bool HttpServer::startListening(std::unique_ptr<QTcpServer> listener, const std::function<bool(QTcpServer&)>& open)
{
    // The old listener and its connections go first, so a failed attempt leaves the server not
    // listening at all.
    close();
    // Only connections that finished their TLS handshake become pending.
    connect(listener.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptPending);
    // The listener becomes a member only once it is open. On failure it is destroyed on return, so
    // its error text is copied out first.
    if (!open(*listener)) {
        errorString_ = listener->errorString();
        return false;
    }
    errorString_.clear();
    listener_ = std::move(listener);
    return true;
}

void HttpServer::close()
{
    if (listener_) {
        listener_->close();
        listener_.reset();
    }
    // Works on a copy with the member already emptied, so a call to connectionGone() during the
    // loop cannot change the list being walked.
    const auto open = connections_;
    connections_.clear();
    waiting_.clear();
    turnTaken_ = false;
    heldRequestBytes_ = 0;
    for (HttpConnection* connection : open) {
        connection->detachFromServer();
        connection->abort();
    }
}

bool HttpServer::isListening() const
{
    return listener_ && listener_->isListening();
}

quint16 HttpServer::port() const
{
    // When listening was asked for on port 0, this is the port the system picked.
    return listener_ ? listener_->serverPort() : 0;
}

QHostAddress HttpServer::address() const
{
    return listener_ ? listener_->serverAddress() : QHostAddress();
}

int HttpServer::connectionsMidRequest() const
{
    int count = 0;
    for (const HttpConnection* connection : connections_) {
        if (connection->midRequest())
            ++count;
    }
    return count;
}

void HttpServer::acceptPending()
{
    // listener_ is tested on each round, so the loop also ends if the server was closed in
    // between.
    while (listener_ && listener_->hasPendingConnections()) {
        QTcpSocket* socket = listener_->nextPendingConnection();
        if (!socket)
            return;
        // Replies go out whole in one or two writes: waiting for the peer's
        // acknowledgement first (Nagle's rule against its delayed one) held
        // some first replies on a new TLS connection for about 40 ms.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Served and refused connections have separate quotas of the same size. With
        // maxConnections at 100, 100 are served, 100 more are answered with 503, and a further one
        // is dropped unanswered. Without the split, refusals would take places from real clients.
        const auto refusing = std::count_if(connections_.cbegin(), connections_.cend(),
                                            [](const HttpConnection* open) { return open->refusing(); });
        const auto serving = connections_.size() - refusing;
        if (serving < options_.maxConnections) {
            connections_.append(new HttpConnection(this, socket, options_));
        } else if (refusing < options_.maxConnections) {
            connections_.append(new HttpConnection(this, socket, options_, 503));
        } else {
            // A flood: not even a refusal is written.
            socket->abort();
            // The socket is a child of the listener and would otherwise stay in memory until the
            // listener goes.
            socket->deleteLater();
        }
    }
}

void HttpServer::requestReady(HttpConnection* connection)
{
    if (options_.oneAtATime) {
        if (turnTaken_) {
            // The request itself stays in the connection until its turn comes; the queue holds
            // only a guarded pointer.
            waiting_.emplace_back(connection);
            return;
        }
        turnTaken_ = true;
    }
    // The handler is passed by value, so the coroutine has its own copy even if the server is
    // destroyed while it runs.
    runDetached(serve(this, connection, handler_, connection->takeRequest()), QStringLiteral("http-request"));
}

void HttpServer::releaseTurn()
{
    if (!options_.oneAtATime)
        return;
    // Has to be cleared before requestReady() below, which would otherwise find the turn taken and
    // queue the connection again.
    turnTaken_ = false;
    while (!waiting_.empty()) {
        QPointer<HttpConnection> next = waiting_.front();
        waiting_.pop_front();
        // Connections that died or no longer have a request waiting are passed over, so they
        // cannot hold up the queue.
        if (next && next->hasWaitingRequest()) {
            requestReady(next);
            return;
        }
    }
}

void HttpServer::connectionGone(HttpConnection* connection)
{
    connections_.removeOne(connection);
}

bool HttpServer::changeHeldBytes(qint64 before, qint64 after, bool force)
{
    // before and after are one connection's share of the total. With a limit of 100 and 90 held,
    // growing from 10 to 25 would make 105 and is refused with the total unchanged. Shrinking
    // passes even above the limit, as does a forced change.
    if (!force && after > before && heldRequestBytes_ - before + after > options_.maxHeldRequestBytes)
        return false;
    heldRequestBytes_ += after - before;
    return true;
}

// Falls back to a bare reply with the same status when the callback is unset, throws a standard
// exception or returns a header that cannot be sent.
HttpResponse HttpServer::layerReply(int status)
{
    if (!options_.refusal)
        return HttpResponse::empty(status);
    HttpResponse reply;
    try {
        reply = options_.refusal(status);
    } catch (const std::exception& error) {
        reportError(QStringLiteral("refusal reply for %1 failed: %2").arg(status).arg(QString::fromUtf8(error.what())));
        return HttpResponse::empty(status);
    }
    if (const auto header = unsendableHeader(reply)) {
        reportError(QStringLiteral("refusal reply for %1 has an unsendable header \"%2\"")
                        .arg(status)
                        .arg(QString::fromLatin1(header->toPercentEncoding())));
        return HttpResponse::empty(status);
    }
    // A writer left in place would make serve() treat this reply as a stream.
    reply.writeBody = nullptr;
    return reply;
}

void HttpServer::reportError(const QString& text)
{
    if (errorSink_)
        errorSink_(text);
    else
        qWarning().noquote() << "http handler failed:" << text;
}

// Carries one request from the handler to the end of its reply. The server or the connection can
// disappear during each co_await, so both pointers are tested again after it.
QCoro::Task<> HttpServer::serve(QPointer<HttpServer> server, QPointer<HttpConnection> connection,
                                HttpHandler handler, HttpRequest request)
{
    HttpResponse response;
    bool failed = false;
    try {
        response = co_await handler(std::move(request));
    } catch (...) {
        if (server)
            server->reportError(describeError(std::current_exception()));
        failed = true;
    }
    if (!server)
        co_return;
    if (failed) {
        response = server->layerReply(500);
    } else if (const auto header = unsendableHeader(response)) {
        // A line break in a value would let data write headers of its own.
        server->reportError(QStringLiteral("reply header \"%1\" cannot be sent (line break or bad name)")
                                .arg(QString::fromLatin1(header->toPercentEncoding())));
        response = server->layerReply(500);
    }
    if (!connection) {
        // The client went away while the handler ran; the turn still ends here.
        server->releaseTurn();
        co_return;
    }
    // Moved into this frame so that the function object, and whatever it captured, outlives the
    // task it starts.
    HttpBodyWriter writeBody = std::move(response.writeBody);
    std::shared_ptr<HttpStream> stream = connection->writeResponse(response, writeBody != nullptr);
    // No stream means there is no body left to write from here.
    if (!stream)
        co_return;
    try {
        co_await writeBody(stream);
    } catch (...) {
        if (server)
            server->reportError(describeError(std::current_exception()));
        // A body cut short must not look whole: the client sees the
        // connection drop before the last chunk.
        if (connection)
            connection->abort();
        co_return;
    }
    // Reached only when the writer ended normally, so the end of the body is not signalled after
    // an error.
    if (connection)
        connection->endStream();
}

}  // namespace tillora
