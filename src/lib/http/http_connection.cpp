#include "http/http_connection.h"

#include <QSslSocket>

#include "http/http_server.h"

namespace tillora {

namespace {
// Enough to take a large request in a few reads; beyond it the socket stops
// reading and TCP holds the client back while a request is being handled.
constexpr qint64 kReadBufferBytes = 256 * 1024;
}  // namespace

HttpConnection::HttpConnection(HttpServer* server, QTcpSocket* socket, const HttpServerOptions& options)
    : server_(server),
      socket_(socket),
      parser_(options.limits),
      headerTimeout_(options.headerTimeout),
      bodyTimeout_(options.bodyTimeout)
{
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadBufferBytes);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        closing_ = true;
        timer_.stop();
        deleteLater();
    });
    waitForRequest();
    // Bytes may have come with the TLS handshake, before our signals were connected.
    if (socket_->bytesAvailable() > 0)
        readAvailable();
}

HttpConnection::~HttpConnection()
{
    timer_.stop();
    if (server_) {
        if (holdsTurn_)
            server_->releaseTurn();
        server_->connectionGone(this);
    }
}

void HttpConnection::waitForRequest()
{
    bodyTimerStarted_ = false;
    continueSent_ = false;
    timer_.start(headerTimeout_, [this] { timedOut(); });
}

void HttpConnection::readAvailable()
{
    if (handling_ || closing_)
        return;
    afterFeed(parser_.feed(socket_->readAll()));
}

void HttpConnection::afterFeed(HttpRequestParser::Status status)
{
    switch (status) {
    case HttpRequestParser::Status::needMore:
        if (parser_.headersComplete()) {
            if (!bodyTimerStarted_) {
                bodyTimerStarted_ = true;
                timer_.start(bodyTimeout_, [this] { timedOut(); });
            }
            if (parser_.expectsContinue() && !continueSent_) {
                continueSent_ = true;
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
        }
        return;
    case HttpRequestParser::Status::failed:
        answerAndClose(parser_.errorStatus());
        return;
    case HttpRequestParser::Status::complete:
        timer_.stop();
        request_ = parser_.takeRequest();
        request_.peerAddress = socket_->peerAddress();
        request_.secure = qobject_cast<QSslSocket*>(socket_) != nullptr;
        method_ = request_.method;
        keepAlive_ = request_.wantsKeepAlive();
        handling_ = true;
        if (server_)
            server_->requestReady(this);
        return;
    }
}

void HttpConnection::writeResponse(const HttpResponse& response)
{
    if (closing_)
        return;
    holdsTurn_ = true;
    if (response.dropConnection) {
        abort();
        return;
    }
    keepAlive_ = keepAlive_ && !response.close;
    writing_ = true;
    socket_->write(serializeResponse(response, keepAlive_, method_ == "HEAD"));
    if (!keepAlive_) {
        closing_ = true;
        // A client that never reads its reply must not hold the connection.
        timer_.start(bodyTimeout_, [this] { abort(); });
    }
    if (socket_->bytesToWrite() == 0)
        flushed();
}

void HttpConnection::answerAndClose(int status)
{
    closing_ = true;
    writing_ = true;
    socket_->write(serializeResponse(HttpResponse::empty(status), false, false));
    timer_.start(bodyTimeout_, [this] { abort(); });
}

void HttpConnection::onBytesWritten()
{
    if (writing_ && socket_->bytesToWrite() == 0)
        flushed();
}

void HttpConnection::flushed()
{
    writing_ = false;
    if (holdsTurn_) {
        holdsTurn_ = false;
        handling_ = false;
        if (server_)
            server_->releaseTurn();
    }
    if (closing_) {
        socket_->disconnectFromHost();
        return;
    }
    waitForRequest();
    // A pipelined request may already be buffered in the parser or the socket.
    afterFeed(parser_.feed(socket_->readAll()));
}

void HttpConnection::timedOut()
{
    if (closing_) {
        abort();
        return;
    }
    if (handling_)
        return;
    // An idle kept-alive connection just goes; one in the middle of a request
    // is told why.
    if (parser_.requestStarted() || parser_.headersComplete())
        answerAndClose(408);
    else
        abort();
}

void HttpConnection::abort()
{
    closing_ = true;
    timer_.stop();
    socket_->abort();
    // abort() emits disconnected only when the socket was connected.
    deleteLater();
}

}  // namespace tillora
