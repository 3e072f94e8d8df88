/*
 * Tells callers which kinds of network link the machine has and signals when that list changes.
 * The factory at the end picks a source once: Qt's network information if its backend already
 * knows the reachability, otherwise a poll of the interface list every five seconds. The first
 * source also turns to the interface list while the reachability is unknown. Both report the
 * absence of a link as the single kind "none".
 */
#include "link_state.h"

#include <chrono>
#include <stdexcept>

#include <QNetworkInformation>

#include "async/clock.h"
#include "network_interfaces.h"

namespace tillora::platform {

namespace {

using namespace std::chrono_literals;

QString kindOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    default:
        return QStringLiteral("other");
    }
}

// Polls the interfaces; used when no backend gives a reachability.
class InterfaceLinkState final : public LinkState {
public:
    InterfaceLinkState()
    {
        // Taken without a signal: it is the baseline that the first poll compares with.
        last_ = linkKindsFromInterfaces();
        poll_.start(5s, [this] { poll(); }, /*repeating=*/true);
    }

    QStringList check() override { return linkKindsFromInterfaces(); }

private:
    void poll()
    {
        auto now = linkKindsFromInterfaces();
        // Order counts in this comparison: the same two kinds listed the other way round are a
        // change.
        if (now == last_)
            return;
        last_ = now;
        emit linksChanged(now);
    }

    QStringList last_;
    Timer poll_;
};

class NetworkInformationLinkState final : public LinkState {
public:
    explicit NetworkInformationLinkState(QNetworkInformation* info) : info_(info)
    {
        // Both signals read reachability and medium afresh through check(). Nothing is compared
        // with an earlier list, so receivers may get the same one twice.
        connect(info_, &QNetworkInformation::reachabilityChanged, this, [this] { emit linksChanged(check()); });
        connect(info_, &QNetworkInformation::transportMediumChanged, this, [this] { emit linksChanged(check()); });
    }

    QStringList check() override
    {
        switch (info_->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {QStringLiteral("none")};
        case QNetworkInformation::Reachability::Unknown:
            // The backend does not know: the interfaces are the best guess.
            return linkKindsFromInterfaces();
        // Local, Site and Online all count as a link, even where the internet is out of reach.
        default:
            return {kindOf(info_->transportMedium())};
        }
    }

private:
    QNetworkInformation* info_;
};

}  // namespace

QStringList linkKindsFromInterfaces()
{
    QStringList kinds;
    QList<NetworkInterface> interfaces;
    try {
        interfaces = NetworkInterfaceListing::instance().interfaces();
    } catch (const std::exception&) {
        // No listing tells nothing about the links: the same as none.
    }
    for (const auto& interface : interfaces) {
        if (!interface.up || !interface.running || interface.loopback || interface.addresses.isEmpty())
            continue;
        // Two Ethernet adapters and one Wi-Fi adapter give "ethernet", "wifi": one entry per kind,
        // in order of first appearance.
        if (!kinds.contains(interface.kind))
            kinds.append(interface.kind);
    }
    if (kinds.isEmpty())
        kinds.append(QStringLiteral("none"));
    return kinds;
}

std::shared_ptr<LinkState> makeSystemLinkState()
{
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        // A backend that answers Unknown at this moment is passed over, and the returned object
        // keeps polling even if the backend learns more later.
        if (auto* info = QNetworkInformation::instance();
            info && info->reachability() != QNetworkInformation::Reachability::Unknown)
            return std::make_shared<NetworkInformationLinkState>(info);
    }
    return std::make_shared<InterfaceLinkState>();
}

}  // namespace tillora::platform
