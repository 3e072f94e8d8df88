#include "http/http_connection.h"

#include <QSslSocket>

namespace tillora {

namespace {
// What the socket reads in one go; beyond it TCP holds the client back.
constexpr qint64 kReadChunkBytes = 64 * 1024;

qint64 requestBytes(const HttpRequest& request)
{
    qint64 bytes = request.target.size() + request.body.size();
    for (const auto& [name, value] : request.headers.entries())
        bytes += name.size() + value.size();
    return bytes;
}
}  // namespace

HttpConnection::HttpConnection(HttpServer* server, QTcpSocket* socket, const HttpServerOptions& options,
                               int refuseWith)
    : server_(server), socket_(socket), options_(options), parser_(options.limits)
{
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadChunkBytes);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        phase_ = Phase::closing;
        timer_.stop();
        writeTimer_.stop();
        dropStream();
        deleteLater();
    });
    if (refuseWith != 0) {
        refusing_ = true;
        refuse(refuseWith);
        return;
    }
    waitForRequest();
    // Bytes may have come with the TLS handshake, before our signals were connected.
    if (socket_->bytesAvailable() > 0)
        readAvailable();
}

HttpConnection::~HttpConnection()
{
    timer_.stop();
    writeTimer_.stop();
    dropStream();
    if (server_) {
        releaseHeldBytes();
        if (holdsTurn_)
            server_->releaseTurn();
        server_->connectionGone(this);
    }
}

void HttpConnection::waitForRequest()
{
    bodyTimerStarted_ = false;
    continueSent_ = false;
    method_.clear();
    timer_.start(options_.headerTimeout, [this] { timedOut(); });
}

// While a request is with its handler the socket reads nothing, so a client
// that half-closes after its request (EOF) still gets the reply: Qt closes a
// socket outright when it reads EOF. A socket stops reading once its buffer
// is full, so the buffer is cut to one byte, and that byte is there: of the
// bytes that complete a request, the connection leaves the last one in the
// socket and feeds the parser a copy of it (see pullBytes).
void HttpConnection::pauseReading()
{
    socket_->setReadBufferSize(1);
}

void HttpConnection::resumeReading()
{
    socket_->setReadBufferSize(kReadChunkBytes);
}

void HttpConnection::readAvailable()
{
    // Bytes that come while a request is handled or streamed stay in the
    // socket until the reply is out (pipelining).
    if (phase_ != Phase::reading)
        return;
    pullBytes();
}

void HttpConnection::pullBytes()
{
    if (heldByte_) {
        socket_->skip(1);  // the parser has it already
        heldByte_ = false;
    }
    const qint64 available = socket_->bytesAvailable();
    if (available <= 0)
        return;
    QByteArray bytes = socket_->read(available - 1);
    bytes += socket_->peek(1);
    heldByte_ = true;
    const auto status = parser_.feed(bytes);
    // Only a request that is complete needs the byte kept back.
    if (status != HttpRequestParser::Status::complete) {
        socket_->skip(1);
        heldByte_ = false;
    }
    afterFeed(status);
}

void HttpConnection::afterFeed(HttpRequestParser::Status status)
{
    switch (status) {
    case HttpRequestParser::Status::needMore:
        if (!holdBytes())
            return;
        if (parser_.headersComplete()) {
            if (!bodyTimerStarted_) {
                bodyTimerStarted_ = true;
                timer_.start(options_.bodyTimeout, [this] { timedOut(); });
            }
            if (parser_.expectsContinue() && !continueSent_) {
                continueSent_ = true;
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
        }
        return;
    case HttpRequestParser::Status::failed:
        refuse(parser_.errorStatus());
        return;
    case HttpRequestParser::Status::complete:
        timer_.stop();
        request_ = parser_.takeRequest();
        request_.peerAddress = socket_->peerAddress();
        request_.secure = qobject_cast<QSslSocket*>(socket_) != nullptr;
        method_ = request_.method;
        http10_ = request_.version == "HTTP/1.0";
        keepAlive_ = request_.wantsKeepAlive();
        phase_ = Phase::handling;
        requestWaiting_ = true;
        pauseReading();
        if (server_)
            server_->requestReady(this);
        // Still here: it waits for its turn, and counts against the cap.
        if (requestWaiting_)
            holdBytes();
        return;
    }
}

HttpRequest HttpConnection::takeRequest()
{
    requestWaiting_ = false;
    HttpRequest taken = std::move(request_);
    request_ = HttpRequest();
    // What stays is at most the rest of one read (pipelining): counted, never
    // refused, since the request is on its way to the handler.
    const qint64 held = parser_.heldBytes();
    if (server_)
        server_->changeHeldBytes(reportedHeld_, held, /*force=*/true);
    reportedHeld_ = held;
    return taken;
}

bool HttpConnection::holdBytes()
{
    const qint64 held = parser_.heldBytes() + (requestWaiting_ ? requestBytes(request_) : 0);
    if (!server_ || held == reportedHeld_)
        return true;
    if (!server_->changeHeldBytes(reportedHeld_, held)) {
        refuse(503);
        return false;
    }
    reportedHeld_ = held;
    return true;
}

void HttpConnection::releaseHeldBytes()
{
    if (server_ && reportedHeld_ != 0)
        server_->changeHeldBytes(reportedHeld_, 0, /*force=*/true);
    reportedHeld_ = 0;
}

void HttpConnection::refuse(int status)
{
    phase_ = Phase::closing;
    timer_.stop();
    requestWaiting_ = false;
    request_ = HttpRequest();
    parser_ = HttpRequestParser(options_.limits);
    releaseHeldBytes();
    HttpResponse reply = server_ ? server_->layerReply(status) : HttpResponse::empty(status);
    if (reply.dropConnection) {
        abort();
        return;
    }
    socket_->write(serializeResponse(reply, false, method_ == "HEAD"));
    watchWrites();
    // Closes once the refusal is out.
    socket_->disconnectFromHost();
}

std::shared_ptr<HttpStream> HttpConnection::writeResponse(const HttpResponse& response, bool streaming)
{
    // The turn is this reply's from now on; a connection already closing
    // gives it back when it goes.
    holdsTurn_ = true;
    if (phase_ != Phase::handling)
        return {};
    if (response.dropConnection) {
        abort();
        return {};
    }
    keepAlive_ = keepAlive_ && !response.close;
    const bool headOnly = method_ == "HEAD";
    if (streaming && statusHasBody(response.status)) {
        // HTTP/1.0 knows no chunks: the body ends when the connection does.
        const BodyFraming framing = http10_ ? BodyFraming::untilClose : BodyFraming::chunked;
        if (framing == BodyFraming::untilClose)
            keepAlive_ = false;
        socket_->write(serializeHead(response, framing, 0, keepAlive_));
        if (!headOnly) {
            phase_ = Phase::streaming;
            // Reading on lets a client that leaves be noticed at once.
            resumeReading();
            stream_ = std::shared_ptr<HttpStream>(new HttpStream(this));
            watchWrites();
            return stream_;
        }
    } else {
        socket_->write(serializeResponse(response, keepAlive_, headOnly));
    }
    finishReply();
    return {};
}

bool HttpConnection::writeStreamPiece(QByteArrayView piece)
{
    if (phase_ != Phase::streaming)
        return false;
    if (piece.isEmpty())
        return true;
    if (http10_) {
        socket_->write(piece.data(), piece.size());
    } else {
        socket_->write(QByteArray::number(piece.size(), 16) + "\r\n");
        socket_->write(piece.data(), piece.size());
        socket_->write("\r\n");
    }
    // Hands what it can to the system now, so what stays queued is what
    // the client has not taken.
    socket_->flush();
    if (phase_ != Phase::streaming)
        return false;
    if (socket_->bytesToWrite() > options_.maxUnsentStreamBytes) {
        abort();
        return false;
    }
    watchWrites();
    return true;
}

void HttpConnection::endStream()
{
    if (phase_ != Phase::streaming)
        return;
    if (stream_) {
        auto stream = std::move(stream_);
        stream->close();
    }
    if (!http10_)
        socket_->write("0\r\n\r\n");
    finishReply();
}

void HttpConnection::finishReply()
{
    phase_ = Phase::writing;
    watchWrites();
    if (socket_->bytesToWrite() == 0)
        flushed();
}

void HttpConnection::watchWrites()
{
    if (socket_->bytesToWrite() > 0 && !writeTimer_.isActive())
        writeTimer_.start(options_.writeTimeout, [this] { abort(); });
}

void HttpConnection::onBytesWritten()
{
    if (socket_->bytesToWrite() > 0) {
        // The client takes some: its time starts again.
        writeTimer_.start(options_.writeTimeout, [this] { abort(); });
        return;
    }
    writeTimer_.stop();
    if (phase_ == Phase::writing)
        flushed();
}

void HttpConnection::flushed()
{
    if (holdsTurn_) {
        holdsTurn_ = false;
        if (server_)
            server_->releaseTurn();
    }
    if (!keepAlive_) {
        phase_ = Phase::closing;
        socket_->disconnectFromHost();
        return;
    }
    phase_ = Phase::reading;
    waitForRequest();
    // A pipelined request may already be buffered in the parser; while it is
    // handled the held byte stays where it is and the socket stays paused.
    const auto status = parser_.feed({});
    if (status != HttpRequestParser::Status::complete)
        resumeReading();
    afterFeed(status);
    if (phase_ == Phase::reading)
        pullBytes();
}

void HttpConnection::timedOut()
{
    if (phase_ != Phase::reading)
        return;
    // An idle kept-alive connection just goes; one in the middle of a request
    // is told why.
    if (parser_.requestStarted() || parser_.headersComplete())
        refuse(408);
    else
        abort();
}

void HttpConnection::dropStream()
{
    if (stream_) {
        auto stream = std::move(stream_);
        stream->detach();
    }
}

void HttpConnection::abort()
{
    phase_ = Phase::closing;
    timer_.stop();
    writeTimer_.stop();
    dropStream();
    releaseHeldBytes();
    socket_->abort();
    // abort() emits disconnected only when the socket was connected.
    deleteLater();
}

}  // namespace tillora
