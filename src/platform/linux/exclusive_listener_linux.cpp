/*
 * Opens a TCP socket listening on a port of all IPv4 addresses and gives its descriptor to the
 * caller, who ends it with closeListeningSocket. A step that fails goes through failed(), which
 * returns the system's error text and closes the half-made socket. Success leaves the error text
 * empty.
 */
#include "exclusive_listener.h"

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tillora::platform {

namespace {

ListeningSocket failed(int descriptor)
{
    ListeningSocket result;
    // Read before close(), which may overwrite errno.
    result.error = QString::fromLocal8Bit(std::strerror(errno));
    if (descriptor >= 0)
        ::close(descriptor);
    return result;
}

}  // namespace

ListeningSocket listenExclusively(quint16 port)
{
    // Non-blocking, so accepting with no client waiting returns at once; close-on-exec, so
    // programs started later do not hold the port.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return failed(-1);
    // On Linux SO_REUSEADDR never lets a second socket listen on a port in
    // use; it only skips TIME_WAIT after a restart.
    const int on = 1;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return failed(descriptor);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return failed(descriptor);
    if (::listen(descriptor, SOMAXCONN) != 0)
        return failed(descriptor);
    return {descriptor, {}};
}

void closeListeningSocket(qintptr descriptor)
{
    if (descriptor >= 0)
        ::close(int(descriptor));
}

}  // namespace tillora::platform
