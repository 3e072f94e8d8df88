#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>

#include <QDir>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

namespace tillora::test {

// A TCP port of the test's own, free while the object lives, for a listener
// the code under test opens itself (a port written into a settings file).
// A port probed with listen(0) and closed again lies in the system's
// ephemeral range, where another test process's next outgoing connection or
// listener can take it before the code listens. These lie below that range
// (and below the walks' stand-in ports, 20000-29999), and a lock file per
// port keeps two tests, of this process or another, from holding one port.
class ReservedPort {
public:
    ReservedPort()
    {
        const QString folder = QDir::temp().filePath(QStringLiteral("tillora-test-ports"));
        QDir().mkpath(folder);
        const int start = int(QRandomGenerator::global()->bounded(kCount));
        for (int i = 0; i < kCount; ++i) {
            const auto port = quint16(kFirst + (start + i) % kCount);
            const QByteArray path = QDir(folder).filePath(QString::number(port)).toLocal8Bit();
            const int lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (lock < 0)
                continue;
            if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && isFree(port)) {
                lock_ = lock;
                port_ = port;
                return;
            }
            ::close(lock);
        }
        throw std::runtime_error("no test port is free");
    }
    ~ReservedPort()
    {
        if (lock_ >= 0)
            ::close(lock_);
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    quint16 port() const { return port_; }

private:
    static constexpr int kFirst = 12000;
    static constexpr int kCount = 8000;

    // Nobody outside the tests listens there either.
    static bool isFree(quint16 port)
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::AnyIPv4, port);
    }

    int lock_ = -1;
    quint16 port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on, and nothing will while the
// test process runs (its reservation is held to the end): a peer that
// refuses at once.
inline quint16 closedPort()
{
    static std::deque<ReservedPort> held;
    return held.emplace_back().port();
}

}  // namespace tillora::test
