/*
 * Listens on a loopback port picked by the system and serves connections from the event loop. In
 * reads mode each connection gathers its bytes in a buffer of its own, added to jobs_ on
 * disconnection; in neverReads mode connections are only counted and kept.
 */
#include "support/loopback_printer.h"

#include <sys/socket.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "support/reserved_port.h"
#include "support/run_task.h"

namespace tillora::test {

LoopbackPrinter::LoopbackPrinter(Mode mode) : mode_(mode), server_(std::make_unique<QTcpServer>())
{
    server_->listen(QHostAddress::LocalHost, 0);
    port_ = server_->serverPort();
    if (mode_ == Mode::neverReads) {
        // Accepted connections inherit the listening socket's receive buffer:
        // kept tiny, the sender's writes stall as soon as its own buffer is full.
        const int small = 1024;
        ::setsockopt(static_cast<int>(server_->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    connect(server_.get(), &QTcpServer::newConnection, this, &LoopbackPrinter::accept);
}

LoopbackPrinter::~LoopbackPrinter() = default;

void LoopbackPrinter::accept()
{
    // One newConnection signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        ++accepted_;
        socket->setParent(this);
        if (mode_ == Mode::neverReads) {
            // Keeps Qt from draining the system's receive buffer into its own, which would let the
            // sender go on.
            socket->setReadBufferSize(1);
            continue;
        }
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, received] { *received += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
            *received += socket->readAll();
            jobs_.push_back(*received);
            socket->deleteLater();
        });
    }
}

bool LoopbackPrinter::waitForJobs(std::size_t count)
{
    return waitUntil([&] { return jobs_.size() >= count; });
}

quint16 LoopbackPrinter::closedPort()
{
    return test::closedPort();
}

}  // namespace tillora::test
