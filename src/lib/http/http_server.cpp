#include "http/http_server.h"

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
    return startListening(std::make_unique<QTcpServer>(), address, port);
}

bool HttpServer::listenSecure(const QSslConfiguration& tls, const QHostAddress& address, quint16 port)
{
    auto listener = std::make_unique<QSslServer>();
    listener->setSslConfiguration(tls);
    return startListening(std::move(listener), address, port);
}

bool HttpServer::startListening(std::unique_ptr<QTcpServer> listener, const QHostAddress& address, quint16 port)
{
    close();
    // Only connections that finished their TLS handshake become pending.
    connect(listener.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptPending);
    if (!listener->listen(address, port)) {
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
    const auto open = connections_;
    connections_.clear();
    waiting_.clear();
    turnTaken_ = false;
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
    while (listener_ && listener_->hasPendingConnections()) {
        QTcpSocket* socket = listener_->nextPendingConnection();
        if (!socket)
            return;
        connections_.append(new HttpConnection(this, socket, options_));
    }
}

void HttpServer::requestReady(HttpConnection* connection)
{
    if (options_.oneAtATime) {
        if (turnTaken_) {
            waiting_.emplace_back(connection);
            return;
        }
        turnTaken_ = true;
    }
    runDetached(serve(this, connection, handler_, connection->takeRequest()), QStringLiteral("http-request"));
}

void HttpServer::releaseTurn()
{
    if (!options_.oneAtATime)
        return;
    turnTaken_ = false;
    while (!waiting_.empty()) {
        QPointer<HttpConnection> next = waiting_.front();
        waiting_.pop_front();
        if (next) {
            requestReady(next);
            return;
        }
    }
}

void HttpServer::connectionGone(HttpConnection* connection)
{
    connections_.removeOne(connection);
}

void HttpServer::reportError(const QString& text)
{
    if (errorSink_)
        errorSink_(text);
    else
        qWarning().noquote() << "http handler failed:" << text;
}

QCoro::Task<> HttpServer::serve(QPointer<HttpServer> server, QPointer<HttpConnection> connection,
                                HttpHandler handler, HttpRequest request)
{
    HttpResponse response;
    try {
        response = co_await handler(std::move(request));
    } catch (...) {
        if (server)
            server->reportError(describeError(std::current_exception()));
        response = HttpResponse::empty(500);
    }
    if (!server)
        co_return;
    if (!connection) {
        // The client went away while the handler ran; the turn still ends here.
        server->releaseTurn();
        co_return;
    }
    connection->writeResponse(response);
}

}  // namespace tillora
