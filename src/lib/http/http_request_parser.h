#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "http/http_request.h"

namespace tillora {

struct HttpParseLimits {
    qsizetype maxHeaderBytes = 64 * 1024;  // request line and headers together
    int maxHeaderCount = 100;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
};

// Reads HTTP/1.1 requests from a byte stream fed in pieces of any size. It
// never throws: bad input ends in `failed` with the status to answer.
// Bytes after a complete request stay buffered for the next one.
class HttpRequestParser {
public:
    enum class Status { needMore, complete, failed };

    explicit HttpRequestParser(HttpParseLimits limits = {});

    // Adds bytes (possibly none) and parses as far as they go.
    Status feed(QByteArrayView bytes);
    Status status() const { return status_; }

    // The complete request; the parser then starts on the next one with the
    // bytes it still holds (call feed({}) to parse them).
    HttpRequest takeRequest();

    bool headersComplete() const { return state_ > State::headers; }
    // Some byte of the current request has arrived (leading blank lines aside).
    bool requestStarted() const { return started_; }
    // The client sent "Expect: 100-continue" and waits for a go-ahead.
    bool expectsContinue() const { return expectsContinue_; }
    qsizetype bufferedBytes() const { return buffer_.size() - pos_; }
    // What the current request costs in memory so far: bytes not parsed
    // yet, the header bytes read and the body. Each body byte is held once.
    qint64 heldBytes() const { return bufferedBytes() + headerBytes_ + request_.body.size(); }

    int errorStatus() const { return errorStatus_; }
    const QString& errorText() const { return errorText_; }

private:
    enum class State { requestLine, headers, body, chunkSize, chunkData, chunkDataEnd, trailers, done, failed };

    bool step();
    bool readRequestLine();
    bool readHeaderLine();
    bool startBody();
    // Moves buffered body bytes into the request; true once none remain.
    bool takeBodyBytes();
    bool readBody();
    bool readChunkSize();
    bool readChunkData();
    bool readChunkDataEnd();
    bool readTrailer();
    // A line without its ending; false when the ending has not arrived yet.
    bool takeLine(QByteArray& line, qsizetype limit, int tooLongStatus);
    bool fail(int status, QString text);
    void finish();

    HttpParseLimits limits_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    // Bytes after pos_ already searched for a line end, so a line that
    // trickles in is scanned once, not again from its start on every feed.
    qsizetype lineScanned_ = 0;
    State state_ = State::requestLine;
    Status status_ = Status::needMore;
    HttpRequest request_;
    qsizetype headerBytes_ = 0;
    qint64 remaining_ = 0;  // body or chunk bytes still to read
    bool started_ = false;
    bool expectsContinue_ = false;
    int errorStatus_ = 0;
    QString errorText_;
};

}  // namespace tillora
