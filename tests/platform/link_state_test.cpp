#include <gtest/gtest.h>

#include "link_state.h"
#include "support/scripted_network_interfaces.h"

using namespace tillora;
using tillora::test::ScriptedNetworkInterfaces;

TEST(LinkStateTest, KindsComeFromInterfacesThatAreUpRunningNotLoopbackAndAddressed)
{
    auto down = ScriptedNetworkInterfaces::up(QStringLiteral("eth1"), {QStringLiteral("10.0.0.2")});
    down.running = false;
    auto loopback = ScriptedNetworkInterfaces::up(QStringLiteral("lo"), {QStringLiteral("127.0.0.1")}, QStringLiteral("other"));
    loopback.loopback = true;
    const auto bare = ScriptedNetworkInterfaces::up(QStringLiteral("usb0"), {}, QStringLiteral("mobile"));
    ScriptedNetworkInterfaces interfaces({loopback, down, bare});
    EXPECT_EQ(platform::linkKindsFromInterfaces(), QStringList{QStringLiteral("none")});

    interfaces.set({loopback, ScriptedNetworkInterfaces::up(QStringLiteral("wlan0"), {QStringLiteral("192.168.1.4")}, QStringLiteral("wifi")),
                    ScriptedNetworkInterfaces::up(QStringLiteral("eth0"), {QStringLiteral("10.0.0.3")}),
                    ScriptedNetworkInterfaces::up(QStringLiteral("wlan1"), {QStringLiteral("10.1.0.3")}, QStringLiteral("wifi"))});
    EXPECT_EQ(platform::linkKindsFromInterfaces(), (QStringList{QStringLiteral("wifi"), QStringLiteral("ethernet")}));

    interfaces.failing();
    EXPECT_EQ(platform::linkKindsFromInterfaces(), QStringList{QStringLiteral("none")});
}
