#include "exclusive_listener_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace tillora::platform::win32 {

namespace {

ListenResult failed(SOCKET descriptor)
{
    ListenResult result;
    result.error = WSAGetLastError();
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

ListenResult listenExclusively(std::uint16_t port)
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
    return {std::intptr_t(descriptor), 0};
}

void closeSocket(std::intptr_t descriptor)
{
    if (descriptor != -1)
        ::closesocket(SOCKET(descriptor));
}

}  // namespace tillora::platform::win32
