#pragma once

#include <memory>
#include <stdexcept>

#include "network_interfaces.h"

namespace tillora::test {

// Installs a listing of the machine's network interfaces that answers what
// the test scripts (or fails, with `failing`), and puts the system's back
// when it goes.
class ScriptedNetworkInterfaces {
public:
    explicit ScriptedNetworkInterfaces(QList<platform::NetworkInterface> interfaces = {})
        : listing_(std::make_shared<Listing>())
    {
        listing_->interfaces_ = std::move(interfaces);
        platform::NetworkInterfaceListing::setInstance(listing_);
    }
    ~ScriptedNetworkInterfaces() { platform::NetworkInterfaceListing::setInstance(nullptr); }
    ScriptedNetworkInterfaces(const ScriptedNetworkInterfaces&) = delete;
    ScriptedNetworkInterfaces& operator=(const ScriptedNetworkInterfaces&) = delete;

    void set(QList<platform::NetworkInterface> interfaces) { listing_->interfaces_ = std::move(interfaces); }
    void failing(bool fails = true) { listing_->fails_ = fails; }
    int listings() const { return listing_->listings_; }

    // An interface that is up and running, with these addresses.
    static platform::NetworkInterface up(const QString& name, const QStringList& addresses,
                                         const QString& kind = QStringLiteral("ethernet"))
    {
        platform::NetworkInterface interface{name, kind, true, true, false, {}};
        for (const auto& address : addresses)
            interface.addresses.append(QHostAddress(address));
        return interface;
    }

private:
    struct Listing final : platform::NetworkInterfaceListing {
        QList<platform::NetworkInterface> interfaces() override
        {
            ++listings_;
            if (fails_)
                throw std::runtime_error("the interfaces could not be listed");
            return interfaces_;
        }
        QList<platform::NetworkInterface> interfaces_;
        bool fails_ = false;
        int listings_ = 0;
    };
    std::shared_ptr<Listing> listing_;
};

}  // namespace tillora::test
