#include "link_state.h"

#include <chrono>

#include <QNetworkInformation>
#include <QNetworkInterface>

#include "async/clock.h"

namespace tillora::platform {

namespace {

using namespace std::chrono_literals;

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
    default:
        return QStringLiteral("other");
    }
}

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
        last_ = linkKindsFromInterfaces();
        poll_.start(5s, [this] { poll(); }, /*repeating=*/true);
    }

    QStringList check() override { return linkKindsFromInterfaces(); }

private:
    void poll()
    {
        auto now = linkKindsFromInterfaces();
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
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const auto& interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack) || interface.addressEntries().isEmpty())
            continue;
        auto kind = kindOf(interface.type());
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    if (kinds.isEmpty())
        kinds.append(QStringLiteral("none"));
    return kinds;
}

std::shared_ptr<LinkState> makeSystemLinkState()
{
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (auto* info = QNetworkInformation::instance();
            info && info->reachability() != QNetworkInformation::Reachability::Unknown)
            return std::make_shared<NetworkInformationLinkState>(info);
    }
    return std::make_shared<InterfaceLinkState>();
}

}  // namespace tillora::platform
