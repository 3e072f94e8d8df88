// The Qt side of the Windows exclusive listener; the Winsock calls live in
// win32/, which compiles without Qt.
#include "exclusive_listener.h"

#ifdef Q_OS_WIN
#include "win32/exclusive_listener_win32.h"

namespace tillora::platform {

ListeningSocket listenExclusively(quint16 port)
{
    const auto result = win32::listenExclusively(port);
    ListeningSocket socket;
    socket.descriptor = qintptr(result.descriptor);
    if (result.descriptor == -1)
        socket.error = QStringLiteral("Windows socket error %1").arg(result.error);
    return socket;
}

void closeListeningSocket(qintptr descriptor)
{
    win32::closeSocket(std::intptr_t(descriptor));
}

}  // namespace tillora::platform
#endif
