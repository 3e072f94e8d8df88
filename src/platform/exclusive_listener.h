#pragma once

#include <QString>
#include <QtGlobal>

namespace tillora::platform {

// A listening TCP socket, or why there is none.
struct ListeningSocket {
    qintptr descriptor = -1;
    QString error;
    bool ok() const { return descriptor != -1; }
};

// A TCP socket bound to `port` on every IPv4 interface and listening with the
// system's default backlog, bound exclusively: while it lives no other
// socket, of this process or another, can take the port (no SO_REUSEPORT;
// SO_EXCLUSIVEADDRUSE on Windows). Address reuse only lets a restart bind
// again past TIME_WAIT.
ListeningSocket listenExclusively(quint16 port);

// Closes a socket that listenExclusively made and nobody took over.
void closeListeningSocket(qintptr descriptor);

}  // namespace tillora::platform
