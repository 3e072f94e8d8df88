#pragma once

#include <optional>

#include <sys/socket.h>

#include <QSslSocket>
#include <QTcpSocket>

#include "http/http_headers.h"
#include "support/run_task.h"

namespace tillora::test {

// A reply as read off the wire by RawHttpClient.
struct RawReply {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
};

// A bare TCP client that writes exactly the bytes a test gives it and reads
// replies back, so framing faults stay visible.
class RawHttpClient {
public:
    // `receiveBuffer` (bytes, 0: the system's) shrinks what the system takes
    // in for a client that does not read.
    explicit RawHttpClient(quint16 port, bool tls = false, int receiveBuffer = 0)
    {
        if (tls) {
            auto* secure = new QSslSocket;
            secure->setPeerVerifyMode(QSslSocket::VerifyNone);
            secure->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
            socket_.reset(secure);
            waitUntil([secure] { return secure->isEncrypted(); });
        } else {
            socket_ = std::make_unique<QTcpSocket>();
            if (receiveBuffer > 0) {
                // Options reach the system only once the socket exists.
                socket_->bind(QHostAddress::LocalHost, 0);
                socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
            }
            socket_->connectToHost(QHostAddress::LocalHost, port);
            waitUntil([this] {
                const auto state = socket_->state();
                return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
            });
        }
    }

    bool connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }
    // The certificate the server presented over TLS; null over plain TCP.
    QSslCertificate peerCertificate() const
    {
        const auto* secure = qobject_cast<const QSslSocket*>(socket_.get());
        return secure ? secure->peerCertificate() : QSslCertificate();
    }

    void send(const QByteArray& bytes)
    {
        socket_->write(bytes);
        socket_->flush();
    }

    // Waits for one whole reply (Content-Length framing); nothing when the
    // connection closes or nothing arrives in time.
    std::optional<RawReply> readReply(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return readUntilTaken([this] { return takeReply(); }, limit);
    }

    // Waits until the server has closed the connection.
    bool waitClosed(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return waitUntil(
            [&] {
                buffer_ += socket_->readAll();
                return socket_->state() == QAbstractSocket::UnconnectedState;
            },
            limit);
    }

    // Waits for a reply's status line and headers and leaves its body unread.
    std::optional<RawReply> readHead(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return readUntilTaken([this] { return takeHead(); }, limit);
    }

    // Waits for the next chunk of a chunked body and gives its data: empty
    // for the last chunk, nothing when none arrives in time.
    std::optional<QByteArray> readChunk(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return readUntilTaken([this] { return takeChunk(); }, limit);
    }

    // Stops taking bytes in, so what the server sends piles up (a slow reader).
    void stopReading() { socket_->setReadBufferSize(1); }
    // Closes the sending side only, as a client does that has said all it had.
    void halfClose() { ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR); }
    void abort() { socket_->abort(); }

    QByteArray unread() const { return buffer_; }

private:
    // Reads until `take` finds its piece in what has come, the connection
    // closes or `limit` passes.
    template <class Take>
    auto readUntilTaken(Take take, std::chrono::milliseconds limit) -> decltype(take())
    {
        decltype(take()) taken;
        waitUntil(
            [&] {
                buffer_ += socket_->readAll();
                if (!taken)
                    taken = take();
                return taken.has_value() || socket_->state() == QAbstractSocket::UnconnectedState;
            },
            limit);
        if (!taken) {
            buffer_ += socket_->readAll();
            taken = take();
        }
        return taken;
    }

    static RawReply parseHead(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        RawReply reply;
        reply.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const auto colon = line.indexOf(':');
            reply.headers.add(line.left(colon), line.mid(colon + 1).trimmed());
        }
        return reply;
    }

    std::optional<RawReply> takeReply()
    {
        const auto end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        RawReply reply = parseHead(buffer_.left(end));
        const qsizetype length = reply.headers.values("Content-Length").value(0, "0").toLongLong();
        if (buffer_.size() < end + 4 + length)
            return std::nullopt;
        reply.body = buffer_.mid(end + 4, length);
        buffer_.remove(0, end + 4 + length);
        return reply;
    }

    std::optional<RawReply> takeHead()
    {
        const auto end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        RawReply reply = parseHead(buffer_.left(end));
        buffer_.remove(0, end + 4);
        return reply;
    }

    std::optional<QByteArray> takeChunk()
    {
        const auto lineEnd = buffer_.indexOf("\r\n");
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        const qsizetype size = buffer_.left(lineEnd).toLongLong(&ok, 16);
        if (!ok || buffer_.size() < lineEnd + 2 + size + 2)
            return std::nullopt;
        QByteArray data = buffer_.mid(lineEnd + 2, size);
        buffer_.remove(0, lineEnd + 2 + size + 2);
        return data;
    }

    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
};

}  // namespace tillora::test
