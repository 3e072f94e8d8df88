#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "async/clock.h"
#include "http/http_request_parser.h"
#include "http/http_response.h"
#include "http/http_server.h"
#include "http/http_stream.h"

namespace tillora {

// One client connection of an HttpServer: reads requests one after another,
// writes each reply (whole or streamed), and keeps its time limits and its
// share of the server's caps. Internal to the server.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // With `refuseWith`, the connection only answers that status and closes.
    HttpConnection(HttpServer* server, QTcpSocket* socket, const HttpServerOptions& options, int refuseWith = 0);
    ~HttpConnection() override;

    // Gives up the request read last, for the handler.
    HttpRequest takeRequest();
    // A complete request still waits here for its turn.
    bool hasWaitingRequest() const { return phase_ == Phase::handling && requestWaiting_; }
    // Writes the handler's reply; the turn (one-at-a-time mode) passes on
    // once it is out. For a streaming reply whose body is to be written,
    // gives the stream for the body writer.
    std::shared_ptr<HttpStream> writeResponse(const HttpResponse& response, bool streaming);
    // The body writer is done: the body is ended.
    void endStream();
    bool writeStreamPiece(QByteArrayView piece);
    qint64 unsentBytes() const { return socket_->bytesToWrite(); }
    void abort();
    bool midRequest() const { return phase_ == Phase::reading && parser_.requestStarted(); }
    bool refusing() const { return refusing_; }
    void detachFromServer() { server_ = nullptr; }

private:
    enum class Phase {
        reading,    // waiting for a request or reading one
        handling,   // a complete request is with the handler or waits for its turn
        streaming,  // a streaming reply's body is being written
        writing,    // a reply, or a stream's end, is going out
        closing,    // nothing more is read or written but what is queued
    };

    void readAvailable();
    void pullBytes();
    void afterFeed(HttpRequestParser::Status status);
    // Reports what this connection holds to the server; answers 503 and
    // closes when that would pass the server's cap.
    bool holdBytes();
    void releaseHeldBytes();
    void refuse(int status);
    void finishReply();
    void onBytesWritten();
    void watchWrites();
    void flushed();
    void waitForRequest();
    void timedOut();
    void pauseReading();
    void resumeReading();
    void dropStream();

    HttpServer* server_;
    QTcpSocket* socket_;
    HttpServerOptions options_;
    HttpRequestParser parser_;
    Timer timer_;       // header and body time limits
    Timer writeTimer_;  // a client that takes none of its reply
    Phase phase_ = Phase::reading;
    HttpRequest request_;
    QByteArray method_;
    std::shared_ptr<HttpStream> stream_;
    qint64 reportedHeld_ = 0;
    bool requestWaiting_ = false;
    bool http10_ = false;
    bool keepAlive_ = true;
    bool holdsTurn_ = false;  // the reply being written holds the server's turn
    bool refusing_ = false;
    bool heldByte_ = false;   // the last byte fed to the parser still sits in the socket's buffer
    bool bodyTimerStarted_ = false;
    bool continueSent_ = false;
};

}  // namespace tillora
