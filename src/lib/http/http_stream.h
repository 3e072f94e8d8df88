#pragma once


#include <QByteArrayView>
#include <QObject>
#include <qcoro/qcorotask.h>

#include "async/clock.h"

namespace tillora {

class HttpConnection;

// The body side of a streaming reply, handed to the reply's body writer.
// The writer owns it through a shared pointer, so it stays safe to use after
// the client has gone: writes then do nothing and answer false.
//
// A writer that waits between pieces waits in wait(), which also ends the
// moment the client leaves:
//     while (stream->isOpen()) {
//         stream->write(next piece);
//         co_await stream->wait(keepAliveInterval);
//     }
class HttpStream : public QObject {
    Q_OBJECT
public:
    ~HttpStream() override;

    // Queues one piece of the body (one chunk; to an HTTP/1.0 client, the
    // bytes as they are). False when the client has gone, or when it has
    // left more unsent bytes than the server allows and has been dropped for
    // it; the piece is then thrown away. An empty piece sends nothing.
    bool write(QByteArrayView piece);
    bool isOpen() const { return connection_ != nullptr; }
    // Bytes written that the client has not taken yet.
    qint64 unsentBytes() const;

    // Waits until wake() is called, `limit` passes on the current clock or the
    // client goes; true while the stream is still open. A wake() that comes
    // while nobody waits is kept for the next wait.
    QCoro::Task<bool> wait(Clock::Duration limit);
    void wake();

signals:
    // The client went away or was dropped; sent once, from the event loop,
    // to a stream still held then (write() has said false already).
    void peerGone();

private:
    friend class HttpConnection;
    struct Pause;

    explicit HttpStream(HttpConnection* connection);
    // The connection is going: no more writes, and whoever waits is told.
    void detach();
    // The body is complete: no more writes.
    void close();
    void resumeWaiter();

    HttpConnection* connection_;
    std::coroutine_handle<> waiter_;
    Timer waitTimer_;
    bool woken_ = false;
    bool resumePosted_ = false;
};

}  // namespace tillora
