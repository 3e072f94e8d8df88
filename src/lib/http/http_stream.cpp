#include "http/http_stream.h"

#include <coroutine>
#include <utility>

#include "http/http_connection.h"

namespace tillora {

struct HttpStream::Pause {
    HttpStream* stream;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { stream->waiter_ = waiting; }
    void await_resume() const noexcept {}
};

HttpStream::HttpStream(HttpConnection* connection) : connection_(connection) {}

HttpStream::~HttpStream() = default;

bool HttpStream::write(QByteArrayView piece)
{
    return connection_ && connection_->writeStreamPiece(piece);
}

qint64 HttpStream::unsentBytes() const
{
    return connection_ ? connection_->unsentBytes() : 0;
}

QCoro::Task<bool> HttpStream::wait(Clock::Duration limit)
{
    if (!isOpen())
        co_return false;
    if (!std::exchange(woken_, false)) {
        waitTimer_.start(limit, [this] { resumeWaiter(); });
        Pause pause{this};
        co_await pause;
        waitTimer_.stop();
        woken_ = false;
    }
    co_return isOpen();
}

void HttpStream::wake()
{
    woken_ = true;
    resumeWaiter();
}

void HttpStream::detach()
{
    if (!connection_)
        return;
    connection_ = nullptr;
    // Stopped now, not when the waiter resumes: the clock it runs on may be
    // gone by the time the event loop gets to that.
    waitTimer_.stop();
    QMetaObject::invokeMethod(this, [this] { emit peerGone(); }, Qt::QueuedConnection);
    resumeWaiter();
}

void HttpStream::close()
{
    connection_ = nullptr;
    waitTimer_.stop();
    resumeWaiter();
}

void HttpStream::resumeWaiter()
{
    // Resumed from the event loop, never from inside the connection's own
    // code (which may be deleting itself at the time).
    if (!waiter_ || resumePosted_)
        return;
    resumePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            resumePosted_ = false;
            if (auto waiting = std::exchange(waiter_, {}))
                waiting.resume();
        },
        Qt::QueuedConnection);
}

}  // namespace tillora
