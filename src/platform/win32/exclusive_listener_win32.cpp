#include "exclusive_listener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace tillora::platform {

namespace {

ListeningSocket failed(SOCKET descriptor)
{
    ListeningSocket result;
    result.error = QStringLiteral("Windows socket error %1").arg(WSAGetLastError());
    if (descriptor != INVALID_SOCKET)
        ::closesocket(descriptor);
    return result;
}

bool winsockReady()
{
    // Qt starts Winsock only once it makes a socket of its own.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

}  // namespace

ListeningSocket listenExclusively(quint16 port)
{
    if (!winsockReady())
        return failed(INVALID_SOCKET);
    const SOCKET descriptor = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (descriptor == INVALID_SOCKET)
        return failed(descriptor);
    // No other socket may bind this port while ours lives, even one asking
    // for SO_REUSEADDR; without it Windows lets such a socket take the calls.
    const BOOL on = TRUE;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on) != 0)
        return failed(descriptor);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return failed(descriptor);
    if (::listen(descriptor, SOMAXCONN) != 0)
        return failed(descriptor);
    return {qintptr(descriptor), {}};
}

void closeListeningSocket(qintptr descriptor)
{
    if (descriptor != -1)
        ::closesocket(SOCKET(descriptor));
}

}  // namespace tillora::platform
