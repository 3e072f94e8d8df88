/*
 * Gives tests a socket client that sends bytes untouched and cuts whole replies out of what comes
 * back. Incoming bytes collect in one buffer, from which takeReply() removes a reply at a time;
 * the rest stays for the next call or for unread(). The public methods block through waitUntil()
 * with a time limit.
 */
#pragma once

#include <optional>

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
    explicit RawHttpClient(quint16 port, bool tls = false)
    {
        if (tls) {
            auto* secure = new QSslSocket;
            // A self-signed certificate would otherwise fail the handshake.
            secure->setPeerVerifyMode(QSslSocket::VerifyNone);
            secure->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
            socket_.reset(secure);
            waitUntil([secure] { return secure->isEncrypted(); });
        } else {
            socket_ = std::make_unique<QTcpSocket>();
            socket_->connectToHost(QHostAddress::LocalHost, port);
            // UnconnectedState ends the wait as well, so a refused port shows at once through
            // connected().
            waitUntil([this] {
                const auto state = socket_->state();
                return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
            });
        }
    }

    bool connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

    void send(const QByteArray& bytes)
    {
        socket_->write(bytes);
        socket_->flush();
    }

    // Waits for one whole reply (Content-Length framing); nothing when the
    // connection closes or nothing arrives in time.
    std::optional<RawReply> readReply(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::optional<RawReply> reply;
        waitUntil(
            [&] {
                // Bytes left over from an earlier call are kept, so a pipelined reply may be
                // complete without any new data.
                buffer_ += socket_->readAll();
                // Once a reply is taken, another pass must not take the next one and overwrite it.
                if (!reply)
                    reply = takeReply();
                return reply.has_value() || socket_->state() == QAbstractSocket::UnconnectedState;
            },
            limit);
        if (!reply) {
            buffer_ += socket_->readAll();
            reply = takeReply();
        }
        return reply;
    }

    // Waits until the server has closed the connection.
    bool waitClosed(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return waitUntil(
            [&] {
                // Keeps draining while it waits, so whatever the server sent before closing can be
                // checked with unread().
                buffer_ += socket_->readAll();
                return socket_->state() == QAbstractSocket::UnconnectedState;
            },
            limit);
    }

    QByteArray unread() const { return buffer_; }

private:
    // Leaves the buffer untouched until a reply is complete, so it can be called again after each
    // read.
    std::optional<RawReply> takeReply()
    {
        const auto end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        RawReply reply;
        reply.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const auto colon = line.indexOf(':');
            reply.headers.add(line.left(colon), line.mid(colon + 1).trimmed());
        }
        // A missing Content-Length counts as 0, which gives an empty body.
        const qsizetype length = reply.headers.values("Content-Length").value(0, "0").toLongLong();
        // The 4 is the blank line's CR LF CR LF. With the head ending at 40 and a length of 9, 53
        // bytes are needed.
        if (buffer_.size() < end + 4 + length)
            return std::nullopt;
        reply.body = buffer_.mid(end + 4, length);
        buffer_.remove(0, end + 4 + length);
        return reply;
    }

    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
};

}  // namespace tillora::test
