/*
 * Delivers one print job over a fresh TCP connection, as two waits in a row: first for the
 * connection, then for the job to be written and the socket closed. Each wait is a SocketStep that
 * socket signals and a timer race to finish. The coroutine copies the outcome out, lets the step
 * go and throws if it failed. The socket is declared outside both steps and outlives them, because
 * their handlers refer to it.
 */
#include "data/printing/printer_socket.h"

#include <memory>
#include <optional>

#include <QTcpSocket>

#include "async/clock.h"
#include "async/completion.h"
#include "data/printing/print_service.h"

namespace tillora {

namespace {

// One wait on the socket: ends when the step is reached, the socket fails,
// or the time limit passes. Its connections and timer end with it.
struct SocketStep {
    // Shared, so the wait can be handed its own reference to the completion.
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    std::optional<QString> failure;
    // Receiver of the signal connections: Qt drops them when it is destroyed, so no handler runs
    // on a step that is gone.
    QObject context;
    Timer limit;

    void succeed() { done->finish(); }
    void fail(const QString& why)
    {
        // The first outcome stands: a late error or time-out can't turn a finished step into a
        // failure.
        if (done->isFinished())
            return;
        failure = why;
        done->finish();
    }
};

// Dividing by 1000.0 keeps fractions, so 1500 ms reads "1.5 s".
QString limitText(std::chrono::milliseconds limit)
{
    return QStringLiteral("%1 s").arg(limit.count() / 1000.0);
}

}  // namespace

QCoro::Task<> sendToRawPrinter(QString host, quint16 port, QByteArray bytes, std::chrono::milliseconds connectLimit,
                               std::chrono::milliseconds sendLimit)
{
    const QString where = host + QLatin1Char(':') + QString::number(port);
    QTcpSocket socket;
    std::optional<QString> failure;
    {
        auto step = std::make_unique<SocketStep>();
        SocketStep* raw = step.get();
        QObject::connect(&socket, &QTcpSocket::connected, &raw->context, [raw] { raw->succeed(); });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &raw->context,
                         [raw, &socket](QAbstractSocket::SocketError) { raw->fail(socket.errorString()); });
        raw->limit.start(connectLimit, [raw, where, connectLimit] {
            raw->fail(QStringLiteral("no connection to %1 within %2").arg(where, limitText(connectLimit)));
        });
        // Started only after the handlers and the timer are in place, so no signal is missed.
        socket.connectToHost(host, port);
        co_await Completion::wait(step->done);
        // Copied out because the step ends with this block.
        failure = step->failure;
    }
    if (failure) {
        socket.abort();
        throw PrinterDeliveryError(failure->toStdString());
    }

    {
        auto step = std::make_unique<SocketStep>();
        SocketStep* raw = step.get();
        // disconnectFromHost writes what is still buffered, then closes; the
        // socket reports Unconnected once the printer has the whole job.
        QObject::connect(&socket, &QTcpSocket::disconnected, &raw->context, [raw] { raw->succeed(); });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &raw->context,
                         [raw, &socket](QAbstractSocket::SocketError error) {
                             // The printer closing its side after reading is the end we wait for.
                             if (error == QAbstractSocket::RemoteHostClosedError && socket.bytesToWrite() == 0)
                                 raw->succeed();
                             else
                                 raw->fail(socket.errorString());
                         });
        raw->limit.start(sendLimit, [raw, where, sendLimit] {
            raw->fail(QStringLiteral("%1 did not take the job within %2").arg(where, limitText(sendLimit)));
        });
        // A short or refused write fails the step at once instead of waiting for the time limit.
        if (socket.write(bytes) != bytes.size()) {
            raw->fail(socket.errorString());
        } else {
            socket.flush();
            socket.disconnectFromHost();
            // The close may already be complete here. If an error was noted on the way it still
            // counts, since succeed() does not clear `failure`.
            if (socket.state() == QAbstractSocket::UnconnectedState)
                raw->succeed();
        }
        co_await Completion::wait(step->done);
        failure = step->failure;
    }
    // The second step is gone by now, so signals from the abort reach no handler.
    socket.abort();
    if (failure)
        throw PrinterDeliveryError(failure->toStdString());
}

}  // namespace tillora
