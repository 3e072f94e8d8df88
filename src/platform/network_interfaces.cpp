/*
 * Copies the system's network interfaces into NetworkInterface records and keeps the listing that
 * the whole process shares. instance() prefers a listing installed through setInstance and
 * otherwise uses the system one, which is created on first need. The system listing caches
 * nothing, so a caller that polls it sees changes.
 */
#include "network_interfaces.h"

#include <QNetworkInterface>

namespace tillora::platform {

namespace {

QString kindOf(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInterface::Wifi:
        return QStringLiteral("wifi");
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee802154:
    case QNetworkInterface::SixLoWPAN:
        return QStringLiteral("mobile");
    // Also takes the types without a case, such as loopback, virtual and unknown ones.
    default:
        return QStringLiteral("other");
    }
}

class SystemNetworkInterfaces final : public NetworkInterfaceListing {
public:
    QList<NetworkInterface> interfaces() override
    {
        QList<NetworkInterface> listed;
        const auto system = QNetworkInterface::allInterfaces();
        for (const auto& entry : system) {
            const auto flags = entry.flags();
            NetworkInterface item;
            item.name = entry.name();
            item.kind = kindOf(entry.type());
            item.up = flags.testFlag(QNetworkInterface::IsUp);
            item.running = flags.testFlag(QNetworkInterface::IsRunning);
            item.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
            const auto entries = entry.addressEntries();
            // Only the IP is kept; netmask and broadcast address are left out. An interface
            // without addresses stays in the list with an empty one.
            for (const auto& address : entries)
                item.addresses.append(address.ip());
            listed.append(std::move(item));
        }
        return listed;
    }
};

// A local static is built on first use, so the slot is ready even when called during static
// initialisation.
std::shared_ptr<NetworkInterfaceListing>& installed()
{
    static std::shared_ptr<NetworkInterfaceListing> listing;
    return listing;
}

}  // namespace

NetworkInterfaceListing& NetworkInterfaceListing::instance()
{
    if (auto& listing = installed())
        return *listing;
    static SystemNetworkInterfaces system;
    return system;
}

// Replacing a listing may destroy the former one, so a reference taken from instance() earlier
// must not be used after this.
void NetworkInterfaceListing::setInstance(std::shared_ptr<NetworkInterfaceListing> listing)
{
    installed() = std::move(listing);
}

}  // namespace tillora::platform
