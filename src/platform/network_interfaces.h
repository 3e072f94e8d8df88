#pragma once

#include <memory>

#include <QHostAddress>
#include <QList>
#include <QString>

namespace tillora::platform {

// One network interface as the system lists it.
struct NetworkInterface {
    QString name;
    // "ethernet", "wifi", "mobile" or "other".
    QString kind;
    bool up = false;
    bool running = false;
    bool loopback = false;
    // IPv4 and IPv6, in the system's order.
    QList<QHostAddress> addresses;
};

// The machine's network interfaces, in the order the system lists them. The
// process has one listing; tests install one that answers what they script.
class NetworkInterfaceListing {
public:
    virtual ~NetworkInterfaceListing() = default;

    // Throws when the system cannot list them.
    virtual QList<NetworkInterface> interfaces() = 0;

    // The installed listing, else the system's.
    static NetworkInterfaceListing& instance();
    // Installs `listing` in place of the system's; nullptr puts that back.
    static void setInstance(std::shared_ptr<NetworkInterfaceListing> listing);
};

}  // namespace tillora::platform
