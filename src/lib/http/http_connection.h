#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "async/clock.h"
#include "http/http_request_parser.h"
#include "http/http_response.h"

namespace tillora {

class HttpServer;
struct HttpServerOptions;

// One client connection of an HttpServer: reads requests one after another,
// writes each reply, and keeps its time limits. Internal to the server.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(HttpServer* server, QTcpSocket* socket, const HttpServerOptions& options);
    ~HttpConnection() override;

    // Gives up the request read last, for the handler.
    HttpRequest takeRequest() { return std::move(request_); }
    // Writes the handler's reply; the turn (one-at-a-time mode) passes on
    // once it is out.
    void writeResponse(const HttpResponse& response);
    void abort();
    bool midRequest() const { return !handling_ && !closing_ && parser_.requestStarted(); }
    void detachFromServer() { server_ = nullptr; }

private:
    void readAvailable();
    void afterFeed(HttpRequestParser::Status status);
    void answerAndClose(int status);
    void onBytesWritten();
    void flushed();
    void waitForRequest();
    void timedOut();

    HttpServer* server_;
    QTcpSocket* socket_;
    HttpRequestParser parser_;
    Clock::Duration headerTimeout_;
    Clock::Duration bodyTimeout_;
    Timer timer_;
    HttpRequest request_;
    QByteArray method_;
    bool keepAlive_ = true;
    bool handling_ = false;   // a request is with the handler or its reply is being written
    bool holdsTurn_ = false;  // the reply being written holds the server's turn
    bool closing_ = false;
    bool bodyTimerStarted_ = false;
    bool continueSent_ = false;
    bool writing_ = false;
};

}  // namespace tillora
