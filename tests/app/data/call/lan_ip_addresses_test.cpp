/*
 * Checks which addresses of this machine are offered for reaching it over the local network. The
 * first test swaps the system's interface list for a scripted one, which lanIpAddresses() picks up
 * without being passed it. The second leaves the real list in place and checks only what must hold
 * on any machine.
 */
#include <gtest/gtest.h>

#include "data/call/lan_ip_addresses.h"
#include "support/run_task.h"
#include "support/scripted_network_interfaces.h"

using namespace tillora;
using tillora::test::runTask;
using tillora::test::ScriptedNetworkInterfaces;

TEST(LanIpAddressesTest, IPv4InTheSystemsOrderWithoutLoopbackOrLinkLocal)
{
    auto loopback = ScriptedNetworkInterfaces::up(QStringLiteral("lo"), {QStringLiteral("127.0.0.1"), QStringLiteral("::1")});
    loopback.loopback = true;
    auto down = ScriptedNetworkInterfaces::up(QStringLiteral("eth1"), {QStringLiteral("10.0.0.9")});
    // The address of this interface is still expected in the result, so neither flag may be used
    // as a filter.
    down.up = down.running = false;
    ScriptedNetworkInterfaces interfaces({
        loopback,
        ScriptedNetworkInterfaces::up(QStringLiteral("wlan0"),
                                      {QStringLiteral("fe80::1"), QStringLiteral("192.168.1.20"),
                                       QStringLiteral("169.254.10.1"), QStringLiteral("192.168.1.21")}, QStringLiteral("wifi")),
        // A loopback address on an interface that doesn't say so.
        ScriptedNetworkInterfaces::up(QStringLiteral("odd"), {QStringLiteral("127.0.1.1")}),
        ScriptedNetworkInterfaces::up(QStringLiteral("eth0"), {QStringLiteral("10.0.0.5"), QStringLiteral("2001:db8::5")}),
        down,
    });
    EXPECT_EQ(runTask(lanIpAddresses()), (QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21"),
                                                      QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.9")}))
        << "an interface that is down still lists its address, as the system does";

    interfaces.set({loopback});
    EXPECT_EQ(runTask(lanIpAddresses()), QStringList{});
    interfaces.failing();
    EXPECT_EQ(runTask(lanIpAddresses()), QStringList{}) << "a listing that fails gives no address and no error";
}

TEST(LanIpAddressesTest, TheSystemListingNeverGivesLoopback)
{
    const QStringList addresses = runTask(lanIpAddresses());
    // A machine without a network may give an empty list, and the test then passes without
    // checking an address.
    for (const auto& address : addresses) {
        EXPECT_FALSE(QHostAddress(address).isLoopback()) << address.toStdString();
        EXPECT_EQ(QHostAddress(address).protocol(), QAbstractSocket::IPv4Protocol) << address.toStdString();
    }
}
