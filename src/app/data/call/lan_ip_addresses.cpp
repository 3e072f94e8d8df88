#include "data/call/lan_ip_addresses.h"

#include <exception>

#include "data/diagnostics.h"
#include "network_interfaces.h"

namespace tillora {

namespace {

bool isLinkLocalIpv4(const QHostAddress& address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}

}  // namespace

QCoro::Task<QStringList> lanIpAddresses()
{
    QStringList addresses;
    try {
        const auto interfaces = platform::NetworkInterfaceListing::instance().interfaces();
        for (const auto& interface : interfaces) {
            for (const auto& address : interface.addresses) {
                if (address.protocol() != QAbstractSocket::IPv4Protocol || isLinkLocalIpv4(address))
                    continue;
                // An address that reports itself as loopback is left out even
                // on an interface that does not.
                if (address.isLoopback())
                    continue;
                addresses.append(address.toString());
            }
        }
    } catch (const std::exception& error) {
        // The caller shows what there is: an empty list means "no address".
        Diagnostics::note(QStringLiteral("network interfaces could not be listed: %1").arg(QString::fromUtf8(error.what())));
    }
    co_return addresses;
}

}  // namespace tillora
