#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace tillora::test {

// A raw TCP printer on 127.0.0.1 at a port of its own, recording each
// connection's bytes until the connection closes.
class LoopbackPrinter : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        reads,      // takes everything, as a printer does
        neverReads, // accepts, then reads nothing (a tiny receive window)
    };

    explicit LoopbackPrinter(Mode mode = Mode::reads);
    ~LoopbackPrinter() override;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return port_; }

    // The bytes of every connection that has closed, in the order they closed.
    const std::vector<QByteArray>& jobs() const { return jobs_; }
    int connectionsAccepted() const { return accepted_; }

    // Waits (on the event loop) until `count` connections have closed.
    bool waitForJobs(std::size_t count);

    // A port on 127.0.0.1 that nothing listens on: a printer that refuses.
    static quint16 closedPort();

private:
    void accept();

    Mode mode_;
    std::unique_ptr<QTcpServer> server_;
    quint16 port_ = 0;
    int accepted_ = 0;
    std::vector<QByteArray> jobs_;
};

}  // namespace tillora::test
