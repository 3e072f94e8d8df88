#pragma once

#include <cstdint>

namespace tillora::platform::win32 {

struct ListenResult {
    std::intptr_t descriptor = -1;  // the SOCKET, or -1
    int error = 0;                  // WSAGetLastError() of the failing call
};

// A TCP socket bound to `port` on every IPv4 interface with
// SO_EXCLUSIVEADDRUSE, listening.
ListenResult listenExclusively(std::uint16_t port);

void closeSocket(std::intptr_t descriptor);

}  // namespace tillora::platform::win32
